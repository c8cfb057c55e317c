// PLATFORM      web: what the backend's own files share, and the pure key
//               translation that native tests reach without a browser.
// LIMITATIONS   one page, one thread: the program runs between the
//               browser's events and gives them their turn only in its waits.
//               Only display.cpp, input.cpp, clock.cpp, sound.cpp and
//               dom_keys.cpp include this header, and the key tests.
// CONFIGURATION none here; the page hands the canvas over (display.cpp). The
//               backend's JavaScript side is one object, Module.web
//               (state.js), that the page uses too.
// DEPENDENCIES  none in this header; the backend's files need Emscripten.
#pragma once

#include <cstdint>

#include "backend.h"
#include "keys.h"
#include "kit.h"

namespace web {

// --- Key translation (dom_keys.cpp, no browser needed) ----------------------

// One keydown event as the page saw it.
struct DomKeyDown {
    const char* code;    // KeyboardEvent.code: the key's place, whatever the layout
    uint32_t character;  // the code point of KeyboardEvent.key when that is one
                         // character, else 0 ("Enter", "Dead", "Process", ...)
    bool shift, ctrl, alt, meta;
    bool alt_graph;  // getModifierState("AltGraph"): the key types a character
    bool repeat;     // held down: the browser's key repeat
};

// What the backend does with a keydown.
struct KeyAction {
    int key;           // the backend key to queue (1-255 or kKeyExtended + scan), 0 for none
    bool full_screen;  // toggle full screen
    bool take;         // call preventDefault, so the page neither scrolls nor navigates
    uint32_t refused;  // a character typed that code page 437 has not, 0 for none
};

// Letters for Alt and Ctrl come from `code`, so they do not depend on the
// keyboard layout; characters from `character`, in code page 437, dropped
// where it has none (and told as refused). Tab in every combination moves the page's focus
// instead. Keys with Meta (Cmd), F11 and the browser's Ctrl
// shortcuts stay the browser's.
KeyAction translate_dom_key(const DomKeyDown& event);

// --- Shared between the backend's files --------------------------------------

// Input side (input.cpp): attaches and detaches the keyboard listener on
// the canvas, which display.cpp owns.
void input_attach();
void input_detach();

// Display side (display.cpp): toggles the page's screen in and out of full
// screen; only works inside a key event (the Fullscreen API's rule).
void toggle_full_screen();
// Asks for the animation frame that draws the deferred picture: the Port's
// present.
void request_frame();
// The screen in words changed: the Port's words, shown in the canvas's
// fallback content (words.js).
void words(const WordsEvent& event);

// The busy program's turn (input.cpp): gives the browser its turn, as briefly
// as it can. The Port's service.
void yield_turn();

// Sound side (sound.cpp): stops the tone and closes the audio context, at
// backend_close. The context is made by the page's side (state.js), inside a
// user gesture.
void close_audio();

}  // namespace web
