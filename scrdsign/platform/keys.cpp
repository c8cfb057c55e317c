// The PC key table that the backends with a real keyboard share.
#include "keys.h"

#include <cstring>

namespace {

// Column values: a getch code, X(scan) for an extended key (0 then scan),
// T when the key types its character, N when the key gives nothing, F for
// the full-screen toggle.
constexpr int T = kKeyText;
// T, N and F stand for -1, 0 and -2. None is positive, so queue_press() puts no key in the queue
// for them; it queues only codes above 0.
constexpr int N = kKeyNone;
constexpr int F = kKeyFullScreen;
// Adding kKeyExtended keeps a scan code apart from a plain code of the same number: X(75) is the
// left arrow, while a bare 75 would be the character K.
constexpr int X(int scan) {
    return kKeyExtended + scan;
}

using P = PcKey;

// Rows are filled by position, and the four codes are plain ints, so two swapped columns would
// still compile. The lookup stops at the first row with a matching key, so a second row for that
// key would have no effect.
struct KeyRow {
    PcKey key;
    int plain, shift, ctrl, alt;
    bool keypad;  // types its character instead while Num Lock is on
};

// The PC keyboard's codes for the keys that do not simply type a character.
// clang-format off
const KeyRow kKeyTable[] = {
    // key            plain   shift   ctrl     alt      keypad
    {P::kEnter,       13,     13,     10,      F,       false},
    {P::kKeypadEnter, 13,     13,     10,      F,       false},
    {P::kEscape,      27,     27,     27,      N,       false},
    {P::kBackspace,   8,      8,      127,     X(14),   false},
    {P::kTab,         9,      X(15),  X(148),  N,       false},
    {P::kSpace,       T,      T,      N,       N,       false},
    {P::kUp,          X(72),  X(72),  X(141),  X(152),  false},
    {P::kDown,        X(80),  X(80),  X(145),  X(160),  false},
    {P::kLeft,        X(75),  X(75),  X(115),  X(155),  false},
    {P::kRight,       X(77),  X(77),  X(116),  X(157),  false},
    {P::kHome,        X(71),  X(71),  X(119),  X(151),  false},
    {P::kEnd,         X(79),  X(79),  X(117),  X(159),  false},
    {P::kPageUp,      X(73),  X(73),  X(132),  X(153),  false},
    {P::kPageDown,    X(81),  X(81),  X(118),  X(161),  false},
    {P::kInsert,      X(82),  X(82),  X(146),  X(162),  false},
    {P::kDelete,      X(83),  X(83),  X(147),  X(163),  false},
    {P::kKeypad8,     X(72),  T,      X(141),  N,       true},
    {P::kKeypad2,     X(80),  T,      X(145),  N,       true},
    {P::kKeypad4,     X(75),  T,      X(115),  N,       true},
    {P::kKeypad6,     X(77),  T,      X(116),  N,       true},
    {P::kKeypad7,     X(71),  T,      X(119),  N,       true},
    {P::kKeypad1,     X(79),  T,      X(117),  N,       true},
    {P::kKeypad9,     X(73),  T,      X(132),  N,       true},
    {P::kKeypad3,     X(81),  T,      X(118),  N,       true},
    {P::kKeypad0,     X(82),  T,      X(146),  N,       true},
    {P::kKeypadPeriod,X(83),  T,      X(147),  N,       true},
    {P::kKeypad5,     N,      T,      N,       N,       true},
    {P::kF1,          X(59),  X(84),  X(94),   X(104),  false},
    {P::kF2,          X(60),  X(85),  X(95),   X(105),  false},
    {P::kF3,          X(61),  X(86),  X(96),   X(106),  false},
    {P::kF4,          X(62),  X(87),  X(97),   X(107),  false},
    {P::kF5,          X(63),  X(88),  X(98),   X(108),  false},
    {P::kF6,          X(64),  X(89),  X(99),   X(109),  false},
    {P::kF7,          X(65),  X(90),  X(100),  X(110),  false},
    {P::kF8,          X(66),  X(91),  X(101),  X(111),  false},
    {P::kF9,          X(67),  X(92),  X(102),  X(112),  false},
    {P::kF10,         X(68),  X(93),  X(103),  X(113),  false},
    {P::kF11,         F,      F,      F,       F,       false},
    {P::kF12,         X(134), X(136), X(138),  X(140),  false},
    {P::kA,           T,      T,      1,       X(30),   false},
    {P::kB,           T,      T,      2,       X(48),   false},
    {P::kC,           T,      T,      3,       X(46),   false},
    {P::kD,           T,      T,      4,       X(32),   false},
    {P::kE,           T,      T,      5,       X(18),   false},
    {P::kF,           T,      T,      6,       X(33),   false},
    {P::kG,           T,      T,      7,       X(34),   false},
    {P::kH,           T,      T,      8,       X(35),   false},
    {P::kI,           T,      T,      9,       X(23),   false},
    {P::kJ,           T,      T,      10,      X(36),   false},
    {P::kK,           T,      T,      11,      X(37),   false},
    {P::kL,           T,      T,      12,      X(38),   false},
    {P::kM,           T,      T,      13,      X(50),   false},
    {P::kN,           T,      T,      14,      X(49),   false},
    {P::kO,           T,      T,      15,      X(24),   false},
    {P::kP,           T,      T,      16,      X(25),   false},
    {P::kQ,           T,      T,      17,      X(16),   false},
    {P::kR,           T,      T,      18,      X(19),   false},
    {P::kS,           T,      T,      19,      X(31),   false},
    {P::kT,           T,      T,      20,      X(20),   false},
    {P::kU,           T,      T,      21,      X(22),   false},
    {P::kV,           T,      T,      22,      X(47),   false},
    {P::kW,           T,      T,      23,      X(17),   false},
    {P::kX,           T,      T,      24,      X(45),   false},
    {P::kY,           T,      T,      25,      X(21),   false},
    {P::kZ,           T,      T,      26,      X(44),   false},
    {P::kDigit1,      T,      T,      N,       X(120),  false},
    {P::kDigit2,      T,      T,      N,       X(121),  false},
    {P::kDigit3,      T,      T,      N,       X(122),  false},
    {P::kDigit4,      T,      T,      N,       X(123),  false},
    {P::kDigit5,      T,      T,      N,       X(124),  false},
    {P::kDigit6,      T,      T,      N,       X(125),  false},
    {P::kDigit7,      T,      T,      N,       X(126),  false},
    {P::kDigit8,      T,      T,      N,       X(127),  false},
    {P::kDigit9,      T,      T,      N,       X(128),  false},
    {P::kDigit0,      T,      T,      N,       X(129),  false},
};
// clang-format on

}  // namespace

// Walks the table from the top and lets the first held modifier in the order Alt, Ctrl, Shift pick
// the column. Ctrl+Shift+Tab therefore gives X(148), from the ctrl column, and not the X(15) of
// Shift.
int pc_key_code(PcKey key, KeyMods mods) {
    for (const KeyRow& row : kKeyTable) {
        if (row.key != key) continue;
        // Must come before the column choice, because the plain column of a keypad row holds the
        // navigation code. With Num Lock on, keypad 8 types its character with or without Shift;
        // with Ctrl it falls through to X(141), and with Alt to kKeyNone.
        if (row.keypad && mods.num_lock && !mods.alt && !mods.ctrl) return kKeyText;
        if (mods.alt) return row.alt;
        if (mods.ctrl) return row.ctrl;
        return mods.shift ? row.shift : row.plain;
    }
    // kKeyNone does more than report no code: queue_press() then stops accepting text, so a
    // character that still arrives for this press is dropped by queue_text().
    return mods.alt || mods.ctrl ? kKeyNone : kKeyText;
}

int native_key_index(int32_t name, int32_t first, int count) {
    // Widened before subtracting, since the difference of two 32-bit codes can overflow. In a run
    // of 26 from 65, code 67 gives 2, while 91 gives 26 and is refused.
    const int64_t index = static_cast<int64_t>(name) - first;
    return index >= 0 && index < count ? static_cast<int>(index) : -1;
}

// Splits `first` into a common prefix and a tail, then measures how far the tail of `name` lies
// from it. For a run of more than one key, `first` must not be empty, as its last character is
// read.
int native_key_index(const char* name, const char* first, int count) {
    if (count <= 1) return std::strcmp(name, first) == 0 ? 0 : -1;
    // The run's number, or its letter, is what follows the common prefix.
    size_t prefix = std::strlen(first);
    // The last character of `first` decides for the whole run whether tails are compared as
    // numbers or as single letters.
    const bool numbered = first[prefix - 1] >= '0' && first[prefix - 1] <= '9';
    if (numbered) {
        while (prefix > 0 && first[prefix - 1] >= '0' && first[prefix - 1] <= '9') --prefix;
    } else {
        --prefix;
    }
    // A match also proves that `name` has at least `prefix` characters, so `tail` points at worst
    // to its terminating null.
    if (std::strncmp(name, first, prefix) != 0) return -1;
    const char* tail = name + prefix;
    const char* first_tail = first + prefix;
    if (!numbered) {
        const int index = tail[0] - first_tail[0];
        // tail[0] is tested first so that an empty tail is never read past its end; tail[1] must
        // be the end, which refuses "KeyAB". "KeyC" in a run from "KeyA" gives 2.
        return tail[0] && !tail[1] && index >= 0 && index < count ? index : -1;
    }
    // A number without a sign or leading zero, as systems spell them.
    auto number = [](const char* digits) {
        // "0" alone passes, but "F01" is refused and not taken for "F1".
        if (!*digits || (digits[0] == '0' && digits[1])) return -1;
        int n = 0;
        for (; *digits; ++digits) {
            // The limit is checked before multiplying, so n never exceeds 99999 and cannot
            // overflow; a sixth digit is refused.
            if (*digits < '0' || *digits > '9' || n > 9999) return -1;
            n = n * 10 + (*digits - '0');
        }
        return n;
    };
    const int n = number(tail);
    const int index = n - number(first_tail);
    // The test of n is needed besides that of index: if both tails were malformed, -1 minus -1
    // would give 0 and look like a match. In a run of 12 from "F1", "F12" gives 11, and "F13"
    // gives 12, which is outside.
    return n >= 0 && index >= 0 && index < count ? index : -1;
}
