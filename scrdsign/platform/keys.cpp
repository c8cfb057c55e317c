// The PC key table, the code page 437 table and the UTF-8 decoder that the
// backends with a real keyboard share.
//
// Index: [KEYS] the key table; [CP437] code page 437 and UTF-8.
#include "keys.h"

namespace {

// --- [KEYS] -------------------------------------------------------------------

// Column values: a getch code, X(scan) for an extended key (0 then scan),
// T when the key types its character, N when the key gives nothing, F for
// the full-screen toggle.
constexpr int T = kKeyText;
constexpr int N = kKeyNone;
constexpr int F = kKeyFullScreen;
constexpr int X(int scan) {
    return kKeyExtended + scan;
}

using P = PcKey;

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

// --- [CP437] ------------------------------------------------------------------

// The character code page 437 shows for each byte, as Unicode code points.
// Bytes 1-31 and 127 are the PC's picture glyphs.
// clang-format off
const uint16_t kCp437[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// clang-format on

}  // namespace

int pc_key_code(PcKey key, KeyMods mods) {
    for (const KeyRow& row : kKeyTable) {
        if (row.key != key) continue;
        if (row.keypad && mods.num_lock && !mods.alt && !mods.ctrl) return kKeyText;
        if (mods.alt) return row.alt;
        if (mods.ctrl) return row.ctrl;
        return mods.shift ? row.shift : row.plain;
    }
    return mods.alt || mods.ctrl ? kKeyNone : kKeyText;
}

uint32_t unicode_of_cp437(int byte) {
    return kCp437[byte & 0xFF];
}

int cp437_from_unicode(uint32_t code_point) {
    if (code_point >= 0x20 && code_point < 0x7F) return static_cast<int>(code_point);
    // Byte 127 is never typed either: getch readers take it as Ctrl+Backspace.
    for (int byte = 0x80; byte < 256; ++byte) {
        if (kCp437[byte] == code_point) return byte;
    }
    return 0;
}

std::vector<int> cp437_from_utf8(const std::string& utf8) {
    std::vector<int> bytes;
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        int length = 0;
        uint32_t code_point = 0;
        if (lead < 0x80) {
            length = 1;
            code_point = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code_point = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code_point = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code_point = lead & 0x07;
        }
        bool ok = length > 0 && i + length <= utf8.size();
        for (int k = 1; ok && k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            ok = (next & 0xC0) == 0x80;
            code_point = (code_point << 6) | (next & 0x3F);
        }
        // Overlong forms would let one character hide as another.
        static const uint32_t kShortest[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (ok && length > 1 && code_point < kShortest[length]) ok = false;
        if (!ok) {
            ++i;  // resynchronise on the next byte
            continue;
        }
        const int byte = cp437_from_unicode(code_point);
        if (byte != 0) bytes.push_back(byte);
        i += length;
    }
    return bytes;
}
