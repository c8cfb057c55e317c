// The SDL2 backend's key names over the shared PC key table, without a window.
#include <gtest/gtest.h>

#include <string>

#include "case.h"
#include "key_codes.h"
#include "sdl2.h"

namespace {

using support::Describe;
using support::Ext;
using support::Hex;

TEST(Sdl2Keys, KeysGiveThePcCodes) {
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
        {"Shift+Tab", SDLK_TAB, KMOD_LSHIFT, Ext(15)},
        {"Up", SDLK_UP, kNone, Ext(72)},
        {"Down", SDLK_DOWN, kNone, Ext(80)},
        {"Left", SDLK_LEFT, kNone, Ext(75)},
        {"Right", SDLK_RIGHT, kNone, Ext(77)},
        {"Up with Num Lock on", SDLK_UP, KMOD_NUM, Ext(72)},
        {"Home", SDLK_HOME, kNone, Ext(71)},
        {"End", SDLK_END, kNone, Ext(79)},
        {"PgUp", SDLK_PAGEUP, kNone, Ext(73)},
        {"PgDn", SDLK_PAGEDOWN, kNone, Ext(81)},
        {"Ins", SDLK_INSERT, kNone, Ext(82)},
        {"Del", SDLK_DELETE, kNone, Ext(83)},
        {"F1", SDLK_F1, kNone, Ext(59)},
        {"F10", SDLK_F10, kNone, Ext(68)},
        {"Alt+N", SDLK_n, KMOD_LALT, Ext(49)},
        {"right Alt+N", SDLK_n, KMOD_RALT, Ext(49)},
        {"Alt+Shift+N", SDLK_n, KMOD_LALT | KMOD_LSHIFT, Ext(49)},
        {"Alt+A", SDLK_a, KMOD_LALT, Ext(30)},
        {"Alt+Z", SDLK_z, KMOD_LALT, Ext(44)},
        {"Alt+1", SDLK_1, KMOD_LALT, Ext(120)},
        {"Ctrl+A", SDLK_a, KMOD_LCTRL, 1},
        {"Ctrl+Shift+A", SDLK_a, KMOD_RCTRL | KMOD_LSHIFT, 1},
        {"Ctrl+Z", SDLK_z, KMOD_LCTRL, 26},
        {"a", SDLK_a, kNone, kKeyText},
        {"Shift+a", SDLK_a, KMOD_LSHIFT, kKeyText},
        {"a with Caps and Num Lock", SDLK_a, KMOD_CAPS | KMOD_NUM, kKeyText},
        {"AltGr+q types (e.g. @)", SDLK_q, KMOD_RALT | KMOD_MODE, kKeyText},
        {"Space", SDLK_SPACE, kNone, kKeyText},
        {"Ctrl+Space", SDLK_SPACE, KMOD_LCTRL, kKeyNone},
        {"Alt+comma", SDLK_COMMA, KMOD_LALT, kKeyNone},
        {"Ctrl+comma", SDLK_COMMA, KMOD_LCTRL, kKeyNone},
        {"comma", SDLK_COMMA, kNone, kKeyText},
        {"keypad 8 without Num Lock", SDLK_KP_8, kNone, Ext(72)},
        {"keypad 2 without Num Lock", SDLK_KP_2, kNone, Ext(80)},
        {"keypad 4 without Num Lock", SDLK_KP_4, kNone, Ext(75)},
        {"keypad 6 without Num Lock", SDLK_KP_6, kNone, Ext(77)},
        {"keypad . without Num Lock", SDLK_KP_PERIOD, kNone, Ext(83)},
        {"keypad 0 without Num Lock", SDLK_KP_0, kNone, Ext(82)},
        {"keypad 0 with Num Lock", SDLK_KP_0, KMOD_NUM, kKeyText},
        {"keypad 5 without Num Lock", SDLK_KP_5, kNone, kKeyNone},
        {"keypad 8 with Num Lock", SDLK_KP_8, KMOD_NUM, kKeyText},
        {"keypad 2 with Num Lock", SDLK_KP_2, KMOD_NUM, kKeyText},
        {"keypad + either way", SDLK_KP_PLUS, kNone, kKeyText},
        {"Alt+Enter", SDLK_RETURN, KMOD_LALT, kKeyFullScreen},
        {"Alt+keypad Enter", SDLK_KP_ENTER, KMOD_RALT, kKeyFullScreen},
        {"F11", SDLK_F11, kNone, kKeyFullScreen},
        {"Shift+F11", SDLK_F11, KMOD_LSHIFT, kKeyFullScreen},
    };
    for (const Case& c : cases) {
        const int got = sdl2::translate_key(c.key, c.mods);
        EXPECT_EQ(got, c.expected)
            << support::Case(c.what).With("key", c.key).With("mods", Hex{c.mods}) << ": got "
            << Describe(got) << ", want " << Describe(c.expected);
    }
}

// SDL's letters, digits, F-keys and keypad digits, found by arithmetic on
// their runs, land on the PC key of the same name under every modifier.
TEST(Sdl2Keys, RunsMapToThePcKeysOfTheSameName) {
    struct Run {
        const char* what;
        SDL_Keycode first;
        PcKey pc_first;
        int count;
    };
    const Run runs[] = {
        {"letter", SDLK_a, PcKey::kA, 26},
        {"digit", SDLK_0, PcKey::kDigit0, 10},
        {"function key", SDLK_F1, PcKey::kF1, 12},
        {"keypad digit", SDLK_KP_1, PcKey::kKeypad1, 9},
    };
    const uint16_t mod_sets[] = {KMOD_NONE, KMOD_LSHIFT, KMOD_LCTRL, KMOD_LALT, KMOD_NUM};
    for (const Run& run : runs) {
        for (int n = 0; n < run.count; ++n) {
            const auto key = static_cast<SDL_Keycode>(run.first + n);
            for (uint16_t mods : mod_sets) {
                const KeyMods pc = {(mods & KMOD_SHIFT) != 0, (mods & KMOD_CTRL) != 0,
                                    (mods & KMOD_ALT) != 0, (mods & KMOD_NUM) != 0};
                EXPECT_EQ(sdl2::translate_key(key, mods),
                          pc_key_code(pc_key_plus(run.pc_first, n), pc))
                    << support::Case(run.what)
                           .With("n", n)
                           .With("key", key)
                           .With("mods", Hex{mods});
            }
        }
    }
}

}  // namespace
