// The web backend's keydown translation, without a browser: DOM key names
// and characters to getch codes, and which keys the page keeps from the
// browser.
#include <gtest/gtest.h>

#include <string>

#include "case.h"
#include "key_codes.h"
#include "web.h"

namespace {

using support::Ext;
using support::Hex;

// Modifier sets, as the listener reports them.
enum Mods { kNone = 0, kShift = 1, kCtrl = 2, kAlt = 4, kMeta = 8, kAltGraph = 16, kRepeat = 32 };

// The call for the key code needs its support:: prefix, since inside this function the plain name
// finds this overload, which takes a KeyAction and not an int.
std::string Describe(const web::KeyAction& a) {
    return "key " + support::Describe(a.key) + (a.take ? ", taken" : ", left to the browser") +
           (a.full_screen ? ", full screen" : "");
}

// The code given to the program and the choice to keep the key from the browser are separate
// answers. Ctrl+W gives the program 23 and is still left to the browser, while Alt+Enter gives no
// key and is taken.
TEST(DomKeys, KeydownsGiveThePcCodes) {
    struct Case {
        const char* what;
        // The DOM's code names the key's place on the keyboard, not what the layout types there.
        // Plain typing goes by the character, so KeyQ with 'a' gives 'a', but Alt goes by place,
        // so KeyN with 0xF1 still gives Ext(49).
        const char* code;
        // A Unicode code point, or 0 when the key types nothing. The expected key is its code page
        // 437 value: 0xFC becomes 0x81 and 0xE9 becomes 0x82, while the euro, 0x20AC, has none and
        // gives 0.
        uint32_t character;
        // A sum of Mods bits. AltGraph has to win over Ctrl and Alt, since Windows reports all
        // three for AltGr, and the row for '@' expects the character and not an Alt code. Meta
        // gives no key even when Alt is held with it.
        int mods;
        int key;
        bool take;
        // Set for the first press of Alt+Enter only. The repeats of a held key are still taken
        // from the browser but ask for nothing, so holding the keys does not keep switching the
        // mode.
        bool full_screen;
    };
    const Case cases[] = {
        {"Enter", "Enter", 0, kNone, 13, true, false},
        {"keypad Enter", "NumpadEnter", 0, kNone, 13, true, false},
        {"Esc", "Escape", 0, kNone, 27, true, false},
        {"Backspace", "Backspace", 0, kNone, 8, true, false},
        {"Tab moves the page's focus", "Tab", 0, kNone, 0, false, false},
        {"Shift+Tab moves it back", "Tab", 0, kShift, 0, false, false},
        {"Ctrl+I is the program's Tab", "KeyI", 'i', kCtrl, 9, false, false},
        {"Space", "Space", ' ', kNone, ' ', true, false},
        {"Up", "ArrowUp", 0, kNone, Ext(72), true, false},
        {"Down", "ArrowDown", 0, kNone, Ext(80), true, false},
        {"Left", "ArrowLeft", 0, kNone, Ext(75), true, false},
        {"Right", "ArrowRight", 0, kNone, Ext(77), true, false},
        {"Home", "Home", 0, kNone, Ext(71), true, false},
        {"a", "KeyA", 'a', kNone, 'a', true, false},
        {"Shift+a", "KeyA", 'A', kShift, 'A', true, false},
        {"AZERTY: the A key where QWERTY has Q types a", "KeyQ", 'a', kNone, 'a', true, false},
        {"Alt+N", "KeyN", 'n', kAlt, Ext(49), true, false},
        {"Alt+N whatever the layout types there", "KeyN", 0xF1, kAlt, Ext(49), true, false},
        {"Alt+Shift+N", "KeyN", 'N', kAlt | kShift, Ext(49), true, false},
        {"Alt+Q by place: a scan code", "KeyQ", 'a', kAlt, Ext(16), false, false},
        {"Alt+F menu stays the browser's too", "KeyF", 'f', kAlt, Ext(33), false, false},
        {"Ctrl+A reaches the program, not kept", "KeyA", 'a', kCtrl, 1, false, false},
        {"Ctrl+T", "KeyT", 't', kCtrl, 20, false, false},
        {"Ctrl+W", "KeyW", 'w', kCtrl, 23, false, false},
        {"Ctrl+1", "Digit1", '1', kCtrl, 0, false, false},
        {"F5", "F5", 0, kNone, Ext(63), false, false},
        {"F12", "F12", 0, kNone, Ext(134), false, false},
        {"F11 is the browser's full screen", "F11", 0, kNone, 0, false, false},
        {"Alt+Enter", "Enter", 0, kAlt, 0, true, true},
        {"Alt+Enter held", "Enter", 0, kAlt | kRepeat, 0, true, false},
        {"Cmd+C", "KeyC", 'c', kMeta, 0, false, false},
        {"Cmd+Alt+N", "KeyN", 'n', kMeta | kAlt, 0, false, false},
        {"AltGr+Q types @ (Windows: Ctrl+Alt)", "KeyQ", '@', kCtrl | kAlt | kAltGraph, '@', true,
         false},
        {"AltGr+E types the euro, which code page 437 lacks", "KeyE", 0x20AC, kAltGraph, 0, false,
         false},
        {"u umlaut typed as itself", "BracketLeft", 0xFC, kNone, 0x81, true, false},
        {"a character with no key name", "", 0xE9, kNone, 0x82, true, false},
        {"a dead key", "BracketLeft", 0, kNone, 0, false, false},
        {"an emoji", "", 0x1F600, kNone, 0, false, false},
        {"shifted digit", "Digit1", '!', kShift, '!', true, false},
        {"keypad 8 with Num Lock", "Numpad8", '8', kNone, '8', true, false},
        {"keypad 8 without Num Lock", "Numpad8", 0, kNone, Ext(72), true, false},
        {"keypad 0 without Num Lock", "Numpad0", 0, kNone, Ext(82), true, false},
        {"keypad decimal point types a comma in German", "NumpadDecimal", ',', kNone, ',', true,
         false},
        {"Shift alone", "ShiftLeft", 0, kShift, 0, false, false},
        {"Numpad10 is no key", "Numpad10", 0, kNone, 0, false, false},
        {"F13 is no PC key", "F13", 0, kNone, 0, false, false},
        {"Key with no letter", "Key", 0, kNone, 0, false, false},
    };
    for (const Case& c : cases) {
        web::DomKeyDown event;
        event.code = c.code;
        event.character = c.character;
        // Each flag is picked out of the sum by its own bit: kCtrl | kAlt | kAltGraph is 2 + 4 +
        // 16 = 22, which sets ctrl, alt and alt_graph and leaves shift, meta and repeat false.
        event.shift = (c.mods & kShift) != 0;
        event.ctrl = (c.mods & kCtrl) != 0;
        event.alt = (c.mods & kAlt) != 0;
        event.meta = (c.mods & kMeta) != 0;
        event.alt_graph = (c.mods & kAltGraph) != 0;
        event.repeat = (c.mods & kRepeat) != 0;
        const web::KeyAction got = web::translate_dom_key(event);
        // KeyAction is filled by position with full_screen before take, the reverse of the order
        // in Case. Swapping the two would still compile and would make the rows expect the wrong
        // flags.
        const web::KeyAction want = {c.key, c.full_screen, c.take, 0};
        // The refused character is left out of this comparison, so want can hold 0 there even for
        // the euro and the emoji. The next test checks that field.
        EXPECT_TRUE(got.key == want.key && got.take == want.take &&
                    got.full_screen == want.full_screen)
            << support::Case(c.what)
                   .With("code", c.code)
                   .With("character", Hex{c.character})
                   .With("mods", Hex{unsigned(c.mods)})
            << ": got " << Describe(got) << ", want " << Describe(want);
    }
}

// A character that code page 437 lacks is refused, to be told to the user;
// one it has, and a key that types nothing, are not.
TEST(DomKeys, CharactersWithoutAKeyAreRefused) {
    const struct {
        const char* what;
        const char* code;
        uint32_t character;
        // The refused code point itself, or 0 for no refusal. A key that types nothing also has
        // character 0, so Enter gives 0 here.
        uint32_t refused;
    } cases[] = {
        {"the euro", "KeyE", 0x20AC, 0x20AC},   {"an emoji", "", 0x1F600, 0x1F600},
        {"e acute, which it has", "", 0xE9, 0}, {"a letter", "KeyA", 'a', 0},
        {"Enter types nothing", "Enter", 0, 0},
    };
    for (const auto& c : cases) {
        // The empty braces leave the modifier flags false, so each character is judged as plainly
        // typed, with no Ctrl, Alt or Meta to turn it into something else.
        web::DomKeyDown event = {};
        event.code = c.code;
        event.character = c.character;
        EXPECT_EQ(web::translate_dom_key(event).refused, c.refused)
            << support::Case(c.what).With("character", Hex{c.character});
    }
}

// The runs of names (KeyA-KeyZ, Digit0-Digit9, Numpad0-Numpad9, F1-F12) at
// both ends and in the middle, and names just outside them, which are no PC
// key of the table: the codes of a PC keyboard.
TEST(DomKeys, RunsOfNamesReachTheirEnds) {
    struct Case {
        const char* code;
        int mods;
        int key;
    };
    // A name has to match as a whole: KeyAA, Digit10 and F01 begin like real keys and still give
    // 0. Case counts too, so Keya is no key. Numpad5 lies inside its run but has no code without
    // Num Lock, so it gives 0 like the names outside.
    const Case cases[] = {
        {"KeyA", kAlt, Ext(30)},     {"KeyN", kAlt, Ext(49)},    {"KeyZ", kAlt, Ext(44)},
        {"KeyM", kCtrl, 13},         {"Key", kAlt, 0},           {"KeyAA", kAlt, 0},
        {"Keya", kAlt, 0},           {"Digit0", kAlt, Ext(129)}, {"Digit1", kAlt, Ext(120)},
        {"Digit9", kAlt, Ext(128)},  {"Digit10", kAlt, 0},       {"Digit", kAlt, 0},
        {"Numpad0", kNone, Ext(82)}, {"Numpad5", kNone, 0},      {"Numpad9", kNone, Ext(73)},
        {"Numpad10", kNone, 0},      {"F1", kNone, Ext(59)},     {"F1", kShift, Ext(84)},
        {"F9", kAlt, Ext(112)},      {"F10", kNone, Ext(68)},    {"F12", kNone, Ext(134)},
        {"F12", kCtrl, Ext(138)},    {"F0", kNone, 0},           {"F01", kNone, 0},
        {"F13", kNone, 0},
    };
    for (const Case& c : cases) {
        // Filled by position: the 0 is the character, so the result comes from the name and
        // modifiers alone, and the last three values leave meta, alt_graph and repeat off. A
        // change to the order of DomKeyDown's fields has to be followed here.
        const web::DomKeyDown event = {c.code,
                                       0,
                                       (c.mods & kShift) != 0,
                                       (c.mods & kCtrl) != 0,
                                       (c.mods & kAlt) != 0,
                                       false,
                                       false,
                                       false};
        // Only the code is compared, since a key can have one and still be left to the browser, as
        // F12 is with Ext(134).
        EXPECT_EQ(web::translate_dom_key(event).key, c.key)
            << support::Case().With("code", c.code).With("mods", Hex{unsigned(c.mods)});
    }
}

}  // namespace
