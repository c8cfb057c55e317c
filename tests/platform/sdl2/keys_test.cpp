// The SDL2 backend's key table and its text input mapping, without a window.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "sdl2.h"

namespace {

constexpr int X(int scan) {
    return kKeyExtended + scan;
}

std::string Describe(int code) {
    if (code == sdl2::kKeyText) return "text input";
    if (code == sdl2::kKeyNone) return "nothing";
    if (code == sdl2::kKeyFullScreen) return "full screen";
    if (code >= kKeyExtended) return "0 then " + std::to_string(code - kKeyExtended);
    return std::to_string(code);
}

// UTF-8 of one code point, for feeding the table back through the decoder.
std::string Utf8(uint32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

TEST(Sdl2KeyTable, KeysGiveThePcCodes) {
    const uint16_t kNone = KMOD_NONE;
    struct Case {
        const char* what;
        SDL_Keycode key;
        uint16_t mods;
        int expected;
    };
    const Case cases[] = {
        {"Enter", SDLK_RETURN, kNone, 13},
        {"keypad Enter", SDLK_KP_ENTER, KMOD_NUM, 13},
        {"Esc", SDLK_ESCAPE, kNone, 27},
        {"Backspace", SDLK_BACKSPACE, kNone, 8},
        {"Tab", SDLK_TAB, kNone, 9},
        {"Shift+Tab", SDLK_TAB, KMOD_LSHIFT, X(15)},
        {"Up", SDLK_UP, kNone, X(72)},
        {"Down", SDLK_DOWN, kNone, X(80)},
        {"Left", SDLK_LEFT, kNone, X(75)},
        {"Right", SDLK_RIGHT, kNone, X(77)},
        {"Up with Num Lock on", SDLK_UP, KMOD_NUM, X(72)},
        {"Home", SDLK_HOME, kNone, X(71)},
        {"End", SDLK_END, kNone, X(79)},
        {"PgUp", SDLK_PAGEUP, kNone, X(73)},
        {"PgDn", SDLK_PAGEDOWN, kNone, X(81)},
        {"Ins", SDLK_INSERT, kNone, X(82)},
        {"Del", SDLK_DELETE, kNone, X(83)},
        {"F1", SDLK_F1, kNone, X(59)},
        {"F10", SDLK_F10, kNone, X(68)},
        {"Alt+N", SDLK_n, KMOD_LALT, X(49)},
        {"right Alt+N", SDLK_n, KMOD_RALT, X(49)},
        {"Alt+Shift+N", SDLK_n, KMOD_LALT | KMOD_LSHIFT, X(49)},
        {"Alt+A", SDLK_a, KMOD_LALT, X(30)},
        {"Alt+Z", SDLK_z, KMOD_LALT, X(44)},
        {"Alt+1", SDLK_1, KMOD_LALT, X(120)},
        {"Ctrl+A", SDLK_a, KMOD_LCTRL, 1},
        {"Ctrl+Shift+A", SDLK_a, KMOD_RCTRL | KMOD_LSHIFT, 1},
        {"Ctrl+Z", SDLK_z, KMOD_LCTRL, 26},
        {"a", SDLK_a, kNone, sdl2::kKeyText},
        {"Shift+a", SDLK_a, KMOD_LSHIFT, sdl2::kKeyText},
        {"a with Caps and Num Lock", SDLK_a, KMOD_CAPS | KMOD_NUM, sdl2::kKeyText},
        {"AltGr+q types (e.g. @)", SDLK_q, KMOD_RALT | KMOD_MODE, sdl2::kKeyText},
        {"Space", SDLK_SPACE, kNone, sdl2::kKeyText},
        {"Ctrl+Space", SDLK_SPACE, KMOD_LCTRL, sdl2::kKeyNone},
        {"Alt+comma", SDLK_COMMA, KMOD_LALT, sdl2::kKeyNone},
        {"Ctrl+comma", SDLK_COMMA, KMOD_LCTRL, sdl2::kKeyNone},
        {"comma", SDLK_COMMA, kNone, sdl2::kKeyText},
        {"keypad 8 without Num Lock", SDLK_KP_8, kNone, X(72)},
        {"keypad 2 without Num Lock", SDLK_KP_2, kNone, X(80)},
        {"keypad 4 without Num Lock", SDLK_KP_4, kNone, X(75)},
        {"keypad 6 without Num Lock", SDLK_KP_6, kNone, X(77)},
        {"keypad . without Num Lock", SDLK_KP_PERIOD, kNone, X(83)},
        {"keypad 5 without Num Lock", SDLK_KP_5, kNone, sdl2::kKeyNone},
        {"keypad 8 with Num Lock", SDLK_KP_8, KMOD_NUM, sdl2::kKeyText},
        {"keypad 2 with Num Lock", SDLK_KP_2, KMOD_NUM, sdl2::kKeyText},
        {"keypad + either way", SDLK_KP_PLUS, kNone, sdl2::kKeyText},
        {"Alt+Enter", SDLK_RETURN, KMOD_LALT, sdl2::kKeyFullScreen},
        {"Alt+keypad Enter", SDLK_KP_ENTER, KMOD_RALT, sdl2::kKeyFullScreen},
        {"F11", SDLK_F11, kNone, sdl2::kKeyFullScreen},
        {"Shift+F11", SDLK_F11, KMOD_LSHIFT, sdl2::kKeyFullScreen},
    };
    for (const Case& c : cases) {
        const int got = sdl2::translate_key(c.key, c.mods);
        EXPECT_EQ(got, c.expected)
            << c.what << " (key " << c.key << ", mods 0x" << std::hex << c.mods << std::dec
            << "): got " << Describe(got) << ", want " << Describe(c.expected);
    }
}

// Every letter: Ctrl gives its place in the alphabet, Alt a PC scan code of
// the letter rows (16-25, 30-38, 44-50) that no other letter shares.
TEST(Sdl2KeyTable, EveryLetterHasItsCtrlCodeAndOwnAltScanCode) {
    std::set<int> scans;
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        SCOPED_TRACE(std::string("letter ") + letter);
        const auto key = static_cast<SDL_Keycode>(letter);
        EXPECT_EQ(sdl2::translate_key(key, KMOD_LCTRL), letter - 'a' + 1);
        const int alt = sdl2::translate_key(key, KMOD_LALT);
        ASSERT_GE(alt, kKeyExtended);
        const int scan = alt - kKeyExtended;
        EXPECT_TRUE((scan >= 16 && scan <= 25) || (scan >= 30 && scan <= 38) ||
                    (scan >= 44 && scan <= 50))
            << "scan " << scan;
        EXPECT_TRUE(scans.insert(scan).second) << "scan " << scan << " given twice";
    }
}

TEST(Sdl2TextInput, Utf8BecomesCodePage437) {
    struct Case {
        const char* what;
        std::string utf8;
        std::vector<int> expected;
    };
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
        EXPECT_EQ(sdl2::cp437_from_utf8(c.utf8), c.expected) << c.what;
    }
}

// Each printable byte's character maps back to that byte: the table holds
// no code point twice.
TEST(Sdl2TextInput, EveryPrintableByteRoundTrips) {
    for (int byte = 32; byte < 256; ++byte) {
        if (byte == 127) continue;
        const uint32_t cp = sdl2::unicode_of_cp437(byte);
        EXPECT_EQ(sdl2::cp437_from_utf8(Utf8(cp)), std::vector<int>{byte})
            << "byte " << byte << ", U+" << std::hex << cp;
    }
}

}  // namespace
