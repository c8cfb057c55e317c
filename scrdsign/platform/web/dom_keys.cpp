// PLATFORM      web: DOM keydown events to getch codes, through the shared PC
//               key table (keys.cpp). Plain C++, so native tests run it.
// LIMITATIONS   the keypad counts as Num Lock on when its key reports a
//               character, the one signal every browser gives alike.
// CONFIGURATION none.
// DEPENDENCIES  none.
#include "cp437.h"
#include "web.h"

namespace {

// KeyboardEvent.code names of the PC keys of the shared key table
// (keys.cpp): the key's place, whatever the layout.
// clang-format off
const NativeKey<const char*> kKeyNames[] = {
    // KeyboardEvent.code  PC key                 run
    {"KeyA",               PcKey::kA,             26},
    {"Digit0",             PcKey::kDigit0,        10},
    {"Numpad0",            PcKey::kKeypad0,       10},
    {"F1",                 PcKey::kF1,            12},
    {"Enter",              PcKey::kEnter,         1},
    {"NumpadEnter",        PcKey::kKeypadEnter,   1},
    {"Escape",             PcKey::kEscape,        1},
    {"Backspace",          PcKey::kBackspace,     1},
    {"Tab",                PcKey::kTab,           1},
    {"Space",              PcKey::kSpace,         1},
    {"ArrowUp",            PcKey::kUp,            1},
    {"ArrowDown",          PcKey::kDown,          1},
    {"ArrowLeft",          PcKey::kLeft,          1},
    {"ArrowRight",         PcKey::kRight,         1},
    {"Home",               PcKey::kHome,          1},
    {"End",                PcKey::kEnd,           1},
    {"PageUp",             PcKey::kPageUp,        1},
    {"PageDown",           PcKey::kPageDown,      1},
    {"Insert",             PcKey::kInsert,        1},
    {"Delete",             PcKey::kDelete,        1},
    {"NumpadDecimal",      PcKey::kKeypadPeriod,  1},
};
// clang-format on

bool is_function_key(PcKey key) {
    return key >= PcKey::kF1 && key <= PcKey::kF12;
}

}  // namespace

web::KeyAction web::translate_dom_key(const DomKeyDown& event) {
    KeyAction action = {0, false, false, 0};
    // Cmd shortcuts belong to the browser and the system.
    if (event.meta) return action;
    const PcKey key = pc_key_of_native(kKeyNames, event.code);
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
        if (action.key == 0 && event.character >= 0x20) action.refused = event.character;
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
