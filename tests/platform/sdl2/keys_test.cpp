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

// The answer for a press is a getch code, kKeyText for a key that types a character, kKeyNone for
// a combination with no PC code, or kKeyFullScreen for Alt+Enter and F11. The same key can move
// between these with the modifiers: the comma key is kKeyText alone and kKeyNone with Alt or Ctrl.
TEST(Sdl2Keys, KeysGiveThePcCodes) {
    // No modifier bits also means Num Lock is off, so keypad 8 with kNone is the Up arrow,
    // Ext(72), while the same key with KMOD_NUM is kKeyText.
    const uint16_t kNone = KMOD_NONE;
    struct Case {
        const char* what;
        // SDL names a letter key by its lowercase character whether or not Shift is held, so the
        // Shift+a row still passes SDLK_a and carries the Shift in mods.
        SDL_Keycode key;
        // SDL has separate bits for the left and right keys, so the rows use both sides of Alt and
        // Ctrl. Right Alt alone counts as Alt, giving Ext(49) for N, but together with KMOD_MODE
        // it is AltGr and the key types.
        uint16_t mods;
        int expected;
    };
    // Lock bits must not disturb keys outside the keypad digits: Up with KMOD_NUM stays Ext(72).
    // Ctrl with a letter gives its place in the alphabet, 1 for A and 26 for Z, with Shift
    // ignored.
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
        // A non-fatal check lets the remaining rows run after a mismatch. The modifiers go out in
        // hex because they are bits: KMOD_LALT | KMOD_LSHIFT is 0x101.
        EXPECT_EQ(got, c.expected)
            << support::Case(c.what).With("key", c.key).With("mods", Hex{c.mods}) << ": got "
            << Describe(got) << ", want " << Describe(c.expected);
    }
}

// SDL's runs of letters, digits, F-keys and keypad digits, at both ends and
// in the middle, and the SDL keys just outside each run, which are no PC key
// of the table: the codes of a PC keyboard.
TEST(Sdl2Keys, RunsReachTheirEnds) {
    const uint16_t kNone = KMOD_NONE;
    struct Case {
        const char* what;
        SDL_Keycode key;
        // The rows just outside the letter, digit and F-key runs hold Alt, because a key wrongly
        // taken into a run would then show up as an Ext code instead of kKeyNone. Without Alt a
        // punctuation key and a letter both give kKeyText and could not be told apart.
        uint16_t mods;
        int expected;
    };
    // The codes do not follow SDL's order. SDL puts 0 before 1, but Alt+1 to Alt+9 are Ext(120) to
    // Ext(128) and Alt+0 comes last at Ext(129). Letters with Alt follow the keyboard's rows, so A
    // is Ext(30) and Z is Ext(44). F10 is Ext(68), yet F12 is Ext(134).
    const Case cases[] = {
        {"Alt+A", SDLK_a, KMOD_LALT, Ext(30)},
        {"Alt+M", SDLK_m, KMOD_LALT, Ext(50)},
        {"Alt+Z", SDLK_z, KMOD_LALT, Ext(44)},
        {"Ctrl+M", SDLK_m, KMOD_LCTRL, 13},
        {"Alt+backquote, before a", SDLK_BACKQUOTE, KMOD_LALT, kKeyNone},
        {"Alt+{, after z", SDLK_z + 1, KMOD_LALT, kKeyNone},
        {"Alt+0", SDLK_0, KMOD_LALT, Ext(129)},
        {"Alt+5", SDLK_5, KMOD_LALT, Ext(124)},
        {"Alt+9", SDLK_9, KMOD_LALT, Ext(128)},
        {"Ctrl+9", SDLK_9, KMOD_LCTRL, kKeyNone},
        {"Alt+slash, before 0", SDLK_SLASH, KMOD_LALT, kKeyNone},
        {"Alt+colon, after 9", SDLK_COLON, KMOD_LALT, kKeyNone},
        {"Shift+F1", SDLK_F1, KMOD_LSHIFT, Ext(84)},
        {"Ctrl+F5", SDLK_F5, KMOD_LCTRL, Ext(98)},
        {"Alt+F10", SDLK_F10, KMOD_LALT, Ext(113)},
        {"F12", SDLK_F12, kNone, Ext(134)},
        {"Alt+F12", SDLK_F12, KMOD_LALT, Ext(140)},
        {"Print Screen, after F12", SDLK_PRINTSCREEN, KMOD_LALT, kKeyNone},
        {"keypad 1 without Num Lock", SDLK_KP_1, kNone, Ext(79)},
        {"keypad 7 without Num Lock", SDLK_KP_7, kNone, Ext(71)},
        {"keypad 9 without Num Lock", SDLK_KP_9, kNone, Ext(73)},
        {"Ctrl+keypad 9", SDLK_KP_9, KMOD_LCTRL, Ext(132)},
        {"keypad 3 with Num Lock", SDLK_KP_3, KMOD_NUM, kKeyText},
        {"Ctrl+keypad Enter, before keypad 1", SDLK_KP_ENTER, KMOD_LCTRL, 10},
    };
    for (const Case& c : cases) {
        const int got = sdl2::translate_key(c.key, c.mods);
        EXPECT_EQ(got, c.expected)
            << support::Case(c.what).With("key", c.key).With("mods", Hex{c.mods}) << ": got "
            << Describe(got) << ", want " << Describe(c.expected);
    }
}

}  // namespace
