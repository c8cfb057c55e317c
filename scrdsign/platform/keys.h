// The PC keyboard as getch reports it: the table every backend with a real
// keyboard translates through. A backend names its own keys (SDL key codes,
// DOM KeyboardEvent.code names, Windows virtual keys) as PcKeys in a small
// table of NativeKey rows, which pc_key_of_native() looks up; everything
// after that is shared here. The text a key types goes through cp437.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "backend.h"

// The keys of a PC keyboard that getch reports other than by the character
// they type. kOther is every key not named, which only ever types.
enum class PcKey : uint8_t {
    kOther,
    kEnter,
    kKeypadEnter,
    kEscape,
    kBackspace,
    kTab,
    kSpace,
    kUp,
    kDown,
    kLeft,
    kRight,
    kHome,
    kEnd,
    kPageUp,
    kPageDown,
    kInsert,
    kDelete,
    kKeypad0,  // kKeypad0 + n is keypad digit n
    kKeypad1,
    kKeypad2,
    kKeypad3,
    kKeypad4,
    kKeypad5,
    kKeypad6,
    kKeypad7,
    kKeypad8,
    kKeypad9,
    kKeypadPeriod,
    kF1,  // kF1 + n is F(n + 1), up to F12
    kF2,
    kF3,
    kF4,
    kF5,
    kF6,
    kF7,
    kF8,
    kF9,
    kF10,
    kF11,
    kF12,
    kA,  // kA + n is the (n + 1)th letter, up to kZ
    kB,
    kC,
    kD,
    kE,
    kF,
    kG,
    kH,
    kI,
    kJ,
    kK,
    kL,
    kM,
    kN,
    kO,
    kP,
    kQ,
    kR,
    kS,
    kT,
    kU,
    kV,
    kW,
    kX,
    kY,
    kZ,
    kDigit0,  // kDigit0 + n is the digit n of the main block, up to kDigit9
    kDigit1,
    kDigit2,
    kDigit3,
    kDigit4,
    kDigit5,
    kDigit6,
    kDigit7,
    kDigit8,
    kDigit9,
};

// PcKey arithmetic for the contiguous runs above; `n` is never out of range.
constexpr PcKey pc_key_plus(PcKey first, int n) {
    return static_cast<PcKey>(static_cast<int>(first) + n);
}

// The modifier state at a key press, as the backend reads it. `alt` must
// already exclude AltGr, which types characters.
struct KeyMods {
    bool shift;
    bool ctrl;
    bool alt;
    bool num_lock;
};

// Results of pc_key_code() besides a backend key (1-255, or kKeyExtended +
// scan code).
constexpr int kKeyNone = 0;         // no getch code, and no character either
constexpr int kKeyText = -1;        // the key types the character the backend reports for it
constexpr int kKeyFullScreen = -2;  // toggles full screen; the program never sees it

// The getch code of a press of `key`. Alt takes precedence over Ctrl, Ctrl
// over Shift. Keypad keys type their character while Num Lock is on and act
// as the navigation keys while it is off. A key not in the table types, and
// gives nothing with Ctrl or Alt held.
int pc_key_code(PcKey key, KeyMods mods);

// One row of a backend's table of its own key names. `name` is a native key
// (an integer key code, or a name such as "KeyA") that is the PcKey `key`;
// with `count` above 1 it is the first of a run of `count` native keys that
// are the PcKeys from `key` on, where the system numbers them in order:
// integer codes one apart, or names that differ in their last letter
// ("KeyA" to "KeyZ") or in the number they end with ("F1" to "F12").
template <typename Name>
struct NativeKey {
    Name name;
    PcKey key;
    int count;
};

// Where `name` lies in the run of `count` native keys from `first` on: 0 to
// count - 1, or -1 outside it.
int native_key_index(int32_t name, int32_t first, int count);
int native_key_index(const char* name, const char* first, int count);

// The PcKey that `table` names `name`, or kOther where no row does.
template <typename Name, size_t N>
PcKey pc_key_of_native(const NativeKey<Name> (&table)[N], Name name) {
    for (const NativeKey<Name>& row : table) {
        const int index = native_key_index(name, row.name, row.count);
        if (index >= 0) return pc_key_plus(row.key, index);
    }
    return PcKey::kOther;
}
