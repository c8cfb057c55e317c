// The Win32 backend's virtual keys over the shared PC key table, without a
// window: each virtual key (and bit 24 of its message, which tells the
// keypad's Enter from the main one) with the modifiers held gives the
// PC's getch code; the ends of each run of virtual keys and the keys just
// outside them.
#include <gtest/gtest.h>

#include "case.h"
#include "key_codes.h"
#include "win32.h"

namespace {

using support::Describe;
using support::Ext;

constexpr KeyMods kNone = {false, false, false, false};
constexpr KeyMods kShift = {true, false, false, false};
constexpr KeyMods kCtrl = {false, true, false, false};
constexpr KeyMods kAlt = {false, false, true, false};
constexpr KeyMods kNumLock = {false, false, false, true};

TEST(Win32Keys, VirtualKeysGiveThePcCodes) {
    struct Case {
        const char* what;
        WPARAM vk;
        bool extended;
        KeyMods mods;
        int expected;
    };
    const Case cases[] = {
        {"Enter", VK_RETURN, false, kNone, 13},
        {"keypad Enter", VK_RETURN, true, kNumLock, 13},
        {"Ctrl+Enter", VK_RETURN, false, kCtrl, 10},
        {"Alt+Enter", VK_RETURN, false, kAlt, kKeyFullScreen},
        {"Alt+keypad Enter", VK_RETURN, true, kAlt, kKeyFullScreen},
        {"Esc", VK_ESCAPE, false, kNone, 27},
        {"Backspace", VK_BACK, false, kNone, 8},
        {"Tab", VK_TAB, false, kNone, 9},
        {"Shift+Tab", VK_TAB, false, kShift, Ext(15)},
        {"Space", VK_SPACE, false, kNone, kKeyText},
        {"Up", VK_UP, true, kNone, Ext(72)},
        {"Down", VK_DOWN, true, kNone, Ext(80)},
        {"Left", VK_LEFT, true, kNone, Ext(75)},
        {"Right", VK_RIGHT, true, kNone, Ext(77)},
        {"Up with Num Lock on", VK_UP, true, kNumLock, Ext(72)},
        {"Home", VK_HOME, true, kNone, Ext(71)},
        {"End", VK_END, true, kNone, Ext(79)},
        {"PgUp", VK_PRIOR, true, kNone, Ext(73)},
        {"PgDn", VK_NEXT, true, kNone, Ext(81)},
        {"Ins", VK_INSERT, true, kNone, Ext(82)},
        {"Del", VK_DELETE, true, kNone, Ext(83)},
        {"Alt+N", 'N', false, kAlt, Ext(49)},
        {"Ctrl+A", 'A', false, kCtrl, 1},
        {"a", 'A', false, kNone, kKeyText},
        {"Shift+a", 'A', false, kShift, kKeyText},
        {"F11", VK_F11, false, kNone, kKeyFullScreen},
        {"keypad 8 with Num Lock", VK_NUMPAD8, false, kNumLock, kKeyText},
        {"keypad . with Num Lock", VK_DECIMAL, false, kNumLock, kKeyText},
        {"keypad 5 without Num Lock", VK_NUMPAD5, false, kNone, kKeyNone},
        {"Alt+comma", VK_OEM_COMMA, false, kAlt, kKeyNone},
    };
    for (const Case& c : cases) {
        const int got = pc_key_code(win32::pc_key_of(c.vk, c.extended), c.mods);
        EXPECT_EQ(got, c.expected)
            << support::Case(c.what)
                   .With("vk", static_cast<unsigned>(c.vk))
                   .With("extended", c.extended)
            << ": got " << Describe(got) << ", want " << Describe(c.expected);
    }
}

// The runs of the table (letters, digits, F1 to F12, keypad digits) at both
// ends, and the virtual keys just before and after each run, which are no
// PC key: they type, or give nothing with Alt.
TEST(Win32Keys, RunsReachTheirEnds) {
    struct Case {
        const char* what;
        WPARAM vk;
        KeyMods mods;
        int expected;
    };
    const Case cases[] = {
        {"Alt+A", 'A', kAlt, Ext(30)},
        {"Alt+M", 'M', kAlt, Ext(50)},
        {"Alt+Z", 'Z', kAlt, Ext(44)},
        {"Alt+@, before A", 'A' - 1, kAlt, kKeyNone},
        {"Alt+[, after Z", 'Z' + 1, kAlt, kKeyNone},
        {"Alt+0", '0', kAlt, Ext(129)},
        {"Alt+1", '1', kAlt, Ext(120)},
        {"Alt+9", '9', kAlt, Ext(128)},
        {"Alt+/, before 0", '0' - 1, kAlt, kKeyNone},
        {"Alt+:, after 9", '9' + 1, kAlt, kKeyNone},
        {"F1", VK_F1, kNone, Ext(59)},
        {"F10", VK_F10, kNone, Ext(68)},
        {"Shift+F1", VK_F1, kShift, Ext(84)},
        {"Alt+F12", VK_F12, kAlt, Ext(140)},
        {"Alt+F13, after F12", VK_F13, kAlt, kKeyNone},
        {"keypad 0 without Num Lock", VK_NUMPAD0, kNone, Ext(82)},
        {"keypad 1 without Num Lock", VK_NUMPAD1, kNone, Ext(79)},
        {"keypad 9 without Num Lock", VK_NUMPAD9, kNone, Ext(73)},
        {"keypad . without Num Lock", VK_DECIMAL, kNone, Ext(83)},
        {"Alt+keypad *, after keypad 9", VK_MULTIPLY, kAlt, kKeyNone},
    };
    for (const Case& c : cases) {
        const int got = pc_key_code(win32::pc_key_of(c.vk, false), c.mods);
        EXPECT_EQ(got, c.expected)
            << support::Case(c.what).With("vk", static_cast<unsigned>(c.vk)) << ": got "
            << Describe(got) << ", want " << Describe(c.expected);
    }
}

}  // namespace
