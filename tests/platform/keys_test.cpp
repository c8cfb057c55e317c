// The shared PC key table and the code page 437 text mapping.
#include "keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "case.h"
#include "cp437.h"
#include "key_codes.h"

namespace {

using support::Describe;
using support::Ext;

// Overloads the Describe for key codes that the using-declaration above brings in, so a failure
// message can pass either a KeyMods or an int and the argument type picks the right one. Each
// modifier name adds its own trailing space: Shift with Num Lock gives "Shift NumLock ".
std::string Describe(KeyMods m) {
    std::string out;
    if (m.shift) out += "Shift ";
    if (m.ctrl) out += "Ctrl ";
    if (m.alt) out += "Alt ";
    if (m.num_lock) out += "NumLock ";
    return out.empty() ? "no modifiers" : out;
}

// The initialisers are positional, in the order shift, ctrl, alt, num_lock. Reordering the members
// of KeyMods would still compile but would silently change what every row below tests.
constexpr KeyMods kPlain = {false, false, false, false};
constexpr KeyMods kShift = {true, false, false, false};
constexpr KeyMods kCtrl = {false, true, false, false};
constexpr KeyMods kAlt = {false, false, true, false};
constexpr KeyMods kNumLock = {false, false, false, true};

// UTF-8 of one code point, for feeding the table back through the decoder.
std::string Utf8(uint32_t cp) {
    // Handles code points up to U+FFFF, which is enough for the characters of code page 437. A
    // larger one would need a four-byte form that is not built here.
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // Two bytes: the top five bits go in the lead byte and the low six in the continuation.
        // U+00E9 gives 0xC0 | 3 and 0x80 | 0x29, that is C3 A9.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        // Three bytes, split four, six and six bits. U+2588 gives E2, 96, 88, the same sequence as
        // the full block row further down.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

TEST(PcKeyTable, KeysGiveThePcCodes) {
    struct Case {
        const char* what;
        PcKey key;
        KeyMods mods;
        int expected;
    };
    // Combinations that settle precedence: with Alt held, adding Shift or Ctrl must not change the
    // result, so N gives Ext(49) in all three rows.
    const KeyMods kAltShift = {true, false, true, false};
    const KeyMods kCtrlAlt = {false, true, true, false};
    const KeyMods kShiftNumLock = {true, false, false, true};
    // Rows expecting kKeyText are keys whose character has to come from the typed text, not from
    // this table. On the keypad, either Num Lock or Shift turns 8 into text, while Ctrl overrides
    // Num Lock and gives 141, the same as Ctrl+Up. The plain arrows ignore Num Lock.
    const Case cases[] = {
        {"Enter", PcKey::kEnter, kPlain, 13},
        {"Ctrl+Enter", PcKey::kEnter, kCtrl, 10},
        {"keypad Enter", PcKey::kKeypadEnter, kNumLock, 13},
        {"Esc", PcKey::kEscape, kPlain, 27},
        {"Alt+Esc", PcKey::kEscape, kAlt, kKeyNone},
        {"Backspace", PcKey::kBackspace, kPlain, 8},
        {"Ctrl+Backspace", PcKey::kBackspace, kCtrl, 127},
        {"Tab", PcKey::kTab, kPlain, 9},
        {"Shift+Tab", PcKey::kTab, kShift, Ext(15)},
        {"Up", PcKey::kUp, kPlain, Ext(72)},
        {"Down", PcKey::kDown, kPlain, Ext(80)},
        {"Left", PcKey::kLeft, kPlain, Ext(75)},
        {"Right", PcKey::kRight, kPlain, Ext(77)},
        {"Up with Num Lock on", PcKey::kUp, kNumLock, Ext(72)},
        {"Ctrl+Up", PcKey::kUp, kCtrl, Ext(141)},
        {"Home", PcKey::kHome, kPlain, Ext(71)},
        {"Del", PcKey::kDelete, kPlain, Ext(83)},
        {"F1", PcKey::kF1, kPlain, Ext(59)},
        {"Shift+F10", PcKey::kF10, kShift, Ext(93)},
        {"F12", PcKey::kF12, kPlain, Ext(134)},
        {"Alt+N", PcKey::kN, kAlt, Ext(49)},
        {"Alt+Shift+N", PcKey::kN, kAltShift, Ext(49)},
        {"Ctrl+Alt+N is Alt+N", PcKey::kN, kCtrlAlt, Ext(49)},
        {"Alt+1", PcKey::kDigit1, kAlt, Ext(120)},
        {"Alt+0", PcKey::kDigit0, kAlt, Ext(129)},
        {"Ctrl+1", PcKey::kDigit1, kCtrl, kKeyNone},
        {"Ctrl+A", PcKey::kA, kCtrl, 1},
        {"a", PcKey::kA, kPlain, kKeyText},
        {"Shift+a", PcKey::kA, kShift, kKeyText},
        {"Space", PcKey::kSpace, kPlain, kKeyText},
        {"Ctrl+Space", PcKey::kSpace, kCtrl, kKeyNone},
        {"unnamed key", PcKey::kOther, kPlain, kKeyText},
        {"unnamed key with Shift", PcKey::kOther, kShift, kKeyText},
        {"Alt+unnamed key", PcKey::kOther, kAlt, kKeyNone},
        {"Ctrl+unnamed key", PcKey::kOther, kCtrl, kKeyNone},
        {"keypad 8 without Num Lock", PcKey::kKeypad8, kPlain, Ext(72)},
        {"keypad 0 without Num Lock", PcKey::kKeypad0, kPlain, Ext(82)},
        {"keypad . without Num Lock", PcKey::kKeypadPeriod, kPlain, Ext(83)},
        {"keypad 5 without Num Lock", PcKey::kKeypad5, kPlain, kKeyNone},
        {"keypad 8 with Num Lock", PcKey::kKeypad8, kNumLock, kKeyText},
        {"Shift+keypad 8 with Num Lock", PcKey::kKeypad8, kShiftNumLock, kKeyText},
        {"Shift+keypad 8 without Num Lock", PcKey::kKeypad8, kShift, kKeyText},
        {"Ctrl+keypad 8 with Num Lock", PcKey::kKeypad8, {false, true, false, true}, Ext(141)},
        {"Alt+Enter", PcKey::kEnter, kAlt, kKeyFullScreen},
        {"Alt+keypad Enter", PcKey::kKeypadEnter, kAlt, kKeyFullScreen},
        {"F11", PcKey::kF11, kPlain, kKeyFullScreen},
        {"Ctrl+F11", PcKey::kF11, kCtrl, kKeyFullScreen},
    };
    for (const Case& c : cases) {
        const int got = pc_key_code(c.key, c.mods);
        // EXPECT, not ASSERT, so one run reports every row that is wrong.
        EXPECT_EQ(got, c.expected)
            << support::Case(c.what).With("mods", Describe(c.mods)) << ": got " << Describe(got)
            << ", want " << Describe(c.expected);
    }
}

// Every letter: Ctrl gives its place in the alphabet, Alt a PC scan code of
// the letter rows (16-25, 30-38, 44-50) that no other letter shares.
TEST(PcKeyTable, EveryLetterHasItsCtrlCodeAndOwnAltScanCode) {
    // Collects the scan codes seen so far and must outlive the loop. The three allowed ranges hold
    // 10 + 9 + 7 = 26 codes, so 26 distinct results mean that each code in them is used exactly
    // once.
    std::set<int> scans;
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        SCOPED_TRACE(support::Case().With("letter", letter));
        // The offset from kA is the place in the alphabet counted from 0: 'n' is 13 on, so Ctrl
        // must give 14.
        const PcKey key = pc_key_plus(PcKey::kA, letter - 'a');
        EXPECT_EQ(pc_key_code(key, kCtrl), letter - 'a' + 1);
        const int alt = pc_key_code(key, kAlt);
        // Must hold before the subtraction below, since a result such as kKeyNone or kKeyText
        // would not leave a meaningful scan code. A failure here ends the whole test, not just
        // this letter.
        ASSERT_GE(alt, kKeyExtended);
        const int scan = alt - kKeyExtended;
        EXPECT_TRUE((scan >= 16 && scan <= 25) || (scan >= 30 && scan <= 38) ||
                    (scan >= 44 && scan <= 50))
            << "scan " << scan;
        // insert() returns false in second when the code is already in the set, which is how a
        // duplicate shows up.
        EXPECT_TRUE(scans.insert(scan).second) << "scan " << scan << " given twice";
    }
}

TEST(Cp437Text, Utf8BecomesCodePage437) {
    struct Case {
        const char* what;
        std::string utf8;
        std::vector<int> expected;
    };
    // An empty expected list means the input is dropped without a substitute byte. The literals
    // before "b" are split because a hex escape takes in every hex digit that follows, and b is
    // one. The overlong row spells '/' (0x2F) in two bytes, which UTF-8 forbids.
    const Case cases[] = {
        {"ASCII letter", "a", {'a'}},
        {"space and tilde", " ~", {32, 126}},
        {"e acute", "\xC3\xA9", {0x82}},
        {"u umlaut", "\xC3\xBC", {0x81}},
        {"pound sign", "\xC2\xA3", {0x9C}},
        {"sharp s", "\xC3\x9F", {0xE1}},
        {"light shade", "\xE2\x96\x91", {0xB0}},
        {"full block", "\xE2\x96\x88", {0xDB}},
        {"no-break space", "\xC2\xA0", {0xFF}},
        {"several at once",
         "a\xC3\xA9"
         "b",
         {'a', 0x82, 'b'}},
        {"euro sign has no byte", "\xE2\x82\xAC", {}},
        {"smiley glyph of code 1 is not typed", "\xE2\x98\xBA", {}},
        {"house glyph of code 127 is not typed", "\xE2\x8C\x82", {}},
        {"control characters dropped", "\x01\x1B\x7F", {}},
        {"emoji dropped, neighbours kept", "x\xF0\x9F\x98\x80y", {'x', 'y'}},
        {"truncated sequence dropped", "\xC3", {}},
        {"stray continuation byte dropped", "\x80z", {'z'}},
        {"overlong slash dropped", "\xC0\xAF", {}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cp437_from_utf8(c.utf8), c.expected) << support::Case(c.what);
    }
}

// What is dropped because code page 437 has no byte for it is handed back
// as refused, to be told to the user; control characters and broken UTF-8
// are no typed character and are not.
TEST(Cp437Text, CharactersWithoutAByteAreRefused) {
    const struct {
        const char* what;
        std::string utf8;
        std::vector<int> bytes;
        // Code points, not bytes, in the order they occur in the text: the four-byte emoji is
        // refused as the single value 0x1F600.
        std::vector<uint32_t> refused;
    } cases[] = {
        {"the euro between letters",
         "a\xE2\x82\xAC"
         "b",
         {'a', 'b'},
         {0x20AC}},
        {"an emoji and the smiley glyph", "\xF0\x9F\x98\x80\xE2\x98\xBA", {}, {0x1F600, 0x263A}},
        {"control characters are not refused", "\x01\x1B\x7F", {}, {}},
        {"broken UTF-8 is not refused", "\x80z\xC0\xAF\xC3", {'z'}, {}},
        {"all typed", "caf\xC3\xA9", {'c', 'a', 'f', 0x82}, {}},
    };
    for (const auto& c : cases) {
        // Fresh for each row, so that nothing refused in an earlier row can count in this one.
        std::vector<uint32_t> refused;
        EXPECT_EQ(cp437_from_utf8(c.utf8, &refused), c.bytes) << support::Case(c.what);
        EXPECT_EQ(refused, c.refused) << support::Case(c.what);
    }
}

// Each printable byte's character maps back to that byte: the table holds
// no code point twice.
TEST(Cp437Text, EveryPrintableByteRoundTrips) {
    for (int byte = 32; byte < 256; ++byte) {
        // The glyph of 127 has a code point but is not accepted as typed text, as the house row
        // above shows, so it cannot round-trip.
        if (byte == 127) continue;
        const uint32_t cp = unicode_of_cp437(byte);
        // The braces make a list holding the one value byte; parentheses would make a list of that
        // many zeros. If two bytes shared a code point, the decoder could return only one of them
        // and the other would fail here.
        EXPECT_EQ(cp437_from_utf8(Utf8(cp)), std::vector<int>{byte})
            << "byte " << byte << ", U+" << std::hex << cp;
    }
}

// A backend's table of its own key names: single names, runs of integer
// codes and runs of names that end in a letter or a number, each matched to
// its ends and no further.
TEST(NativeKeys, TablesFindSingleNamesAndRuns) {
    // Each entry is the first native code, the key it stands for and the length of the run. {100,
    // kA, 26} covers 100 to 125, so 112 is kA plus 12, kM. The entries are deliberately not in
    // ascending order.
    const NativeKey<int32_t> codes[] = {
        {100, PcKey::kA, 26},
        {7, PcKey::kEnter, 1},
        {-5, PcKey::kEscape, 1},
    };
    // In a run of names the final letter or number counts up: "KeyA" with 26 reaches "KeyZ", and
    // "F1" with 12 reaches "F12". A length of 1 matches that name alone.
    const NativeKey<const char*> names[] = {
        {"KeyA", PcKey::kA, 26},
        {"Digit0", PcKey::kDigit0, 10},
        {"F1", PcKey::kF1, 12},
        {"Enter", PcKey::kEnter, 1},
    };
    struct CodeCase {
        int32_t code;
        PcKey key;
    };
    // 99 and 126 lie just outside the run of letters. The INT32 limits check that the distance
    // from a run's start is handled without overflow: INT32_MIN - 100 and INT32_MAX - (-5) do not
    // fit in 32 bits.
    const CodeCase code_cases[] = {
        {100, PcKey::kA},           {112, PcKey::kM},     {125, PcKey::kZ},
        {99, PcKey::kOther},        {126, PcKey::kOther}, {7, PcKey::kEnter},
        {8, PcKey::kOther},         {-5, PcKey::kEscape}, {INT32_MIN, PcKey::kOther},
        {INT32_MAX, PcKey::kOther},
    };
    for (const CodeCase& c : code_cases) {
        EXPECT_EQ(pc_key_of_native(codes, c.code), c.key) << support::Case().With("code", c.code);
    }
    struct NameCase {
        const char* name;
        PcKey key;
    };
    // '@' and '[' are the ASCII neighbours of 'A' and 'Z', so they catch an off-by-one at either
    // end of the run. The number must be written plainly: a sign, a leading zero, trailing text or
    // a value too large for 32 bits matches nothing, and neither does a bare prefix.
    const NameCase name_cases[] = {
        {"KeyA", PcKey::kA},
        {"KeyN", PcKey::kN},
        {"KeyZ", PcKey::kZ},
        {"Key[", PcKey::kOther},
        {"Key@", PcKey::kOther},
        {"Key", PcKey::kOther},
        {"KeyAB", PcKey::kOther},
        {"keyA", PcKey::kOther},
        {"Digit0", PcKey::kDigit0},
        {"Digit9", PcKey::kDigit9},
        {"Digit10", PcKey::kOther},
        {"Digit", PcKey::kOther},
        {"Digit-1", PcKey::kOther},
        {"F1", PcKey::kF1},
        {"F9", PcKey::kF9},
        {"F10", PcKey::kF10},
        {"F12", PcKey::kF12},
        {"F13", PcKey::kOther},
        {"F0", PcKey::kOther},
        {"F01", PcKey::kOther},
        {"F", PcKey::kOther},
        {"F1x", PcKey::kOther},
        {"F99999999999", PcKey::kOther},
        {"Enter", PcKey::kEnter},
        {"Enter2", PcKey::kOther},
        {"", PcKey::kOther},
    };
    for (const NameCase& c : name_cases) {
        EXPECT_EQ(pc_key_of_native(names, c.name), c.key) << support::Case().With("name", c.name);
    }
}
}  // namespace
