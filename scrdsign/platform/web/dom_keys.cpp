// PLATFORM      web: DOM keydown events to getch codes, through the shared PC
//               key table (keys.cpp). Plain C++, so native tests run it.
// LIMITATIONS   the keypad counts as Num Lock on when its key reports a
//               character, the one signal every browser gives alike.
// CONFIGURATION none.
// DEPENDENCIES  none.
#include <cstring>

#include "cp437.h"
#include "web.h"

namespace {

// KeyboardEvent.code names of the PC keys that are not in the runs matched
// by prefix below (KeyA-KeyZ, Digit0-Digit9, Numpad0-Numpad9, F1-F12).
struct KeyName {
    const char* code;
    PcKey key;
};
const KeyName kKeyNames[] = {
    {"Enter", PcKey::kEnter},
    {"NumpadEnter", PcKey::kKeypadEnter},
    {"Escape", PcKey::kEscape},
    {"Backspace", PcKey::kBackspace},
    {"Tab", PcKey::kTab},
    {"Space", PcKey::kSpace},
    {"ArrowUp", PcKey::kUp},
    {"ArrowDown", PcKey::kDown},
    {"ArrowLeft", PcKey::kLeft},
    {"ArrowRight", PcKey::kRight},
    {"Home", PcKey::kHome},
    {"End", PcKey::kEnd},
    {"PageUp", PcKey::kPageUp},
    {"PageDown", PcKey::kPageDown},
    {"Insert", PcKey::kInsert},
    {"Delete", PcKey::kDelete},
    {"NumpadDecimal", PcKey::kKeypadPeriod},
};

// The number after `prefix` in `code` when it lies in [first, last]; -1
// when `code` is not of that form.
int numbered(const char* code, const char* prefix, int first, int last) {
    const size_t length = std::strlen(prefix);
    if (std::strncmp(code, prefix, length) != 0) return -1;
    const char* digits = code + length;
    if (*digits < '0' || *digits > '9') return -1;
    int n = 0;
    for (; *digits >= '0' && *digits <= '9'; ++digits) {
        n = n * 10 + (*digits - '0');
        if (n > last) return -1;
    }
    return *digits == '\0' && n >= first ? n : -1;
}

PcKey pc_key_of(const char* code) {
    if (std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && !code[4])
        return pc_key_plus(PcKey::kA, code[3] - 'A');
    if (const int n = numbered(code, "Digit", 0, 9); n >= 0) return pc_key_plus(PcKey::kDigit0, n);
    if (const int n = numbered(code, "Numpad", 0, 9); n >= 0)
        return pc_key_plus(PcKey::kKeypad0, n);
    if (const int n = numbered(code, "F", 1, 12); n >= 0) return pc_key_plus(PcKey::kF1, n - 1);
    for (const KeyName& name : kKeyNames) {
        if (std::strcmp(name.code, code) == 0) return name.key;
    }
    return PcKey::kOther;
}

bool is_function_key(PcKey key) {
    return key >= PcKey::kF1 && key <= PcKey::kF12;
}

}  // namespace

web::KeyAction web::translate_dom_key(const DomKeyDown& event) {
    KeyAction action = {0, false, false};
    // Cmd shortcuts belong to the browser and the system.
    if (event.meta) return action;
    const PcKey key = pc_key_of(event.code);
    // Tab moves the page's focus, as on any page; no screen of the program
    // reads it, and Ctrl+I still gives the program its code 9.
    if (key == PcKey::kTab) return action;
    KeyMods mods;
    mods.shift = event.shift;
    // AltGr reaches the page as AltGraph, and on some systems as Ctrl+Alt
    // too; either way it types.
    mods.ctrl = event.ctrl && !event.alt_graph;
    mods.alt = event.alt && !event.alt_graph;
    mods.num_lock = event.character != 0;
    const int code = pc_key_code(key, mods);
    if (code == kKeyFullScreen) {
        // F11 stays the browser's own full screen; Alt+Enter is the program's.
        if (key == PcKey::kF11) return action;
        action.full_screen = !event.repeat;
        action.take = true;
        return action;
    }
    if (code == kKeyText) {
        action.key = cp437_from_unicode(event.character);
        action.take = action.key != 0;
        return action;
    }
    if (code <= 0) return action;
    action.key = code;
    // The program's keys are kept from the page; Ctrl shortcuts, function
    // keys and Alt menus other than Alt+N reach the program but stay the
    // browser's too.
    action.take = !mods.ctrl && !is_function_key(key) && (!mods.alt || key == PcKey::kN);
    return action;
}
