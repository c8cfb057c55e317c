// PLATFORM      web: keydown events on the canvas, and the keys the page
//               hands over (its touch keys and text input, through state.js),
//               translated at once (dom_keys.cpp) and queued in the order
//               they arrive; getch takes them one by one.
// LIMITATIONS   keys reach the program only while the canvas has the focus;
//               the page shows a hint when it has lost it. Characters come
//               from KeyboardEvent.key and only where code page 437 has
//               them; a composition in progress (IME, dead keys) gives
//               nothing until it ends in a character.
// CONFIGURATION none.
// DEPENDENCIES  Emscripten; the browser's keyboard events; the backend kit
//               (kit.h) for the key queue.
#include <emscripten.h>

#include "core.h"
#include "web.h"

namespace {

// Bits of the flags argument of web_key_down, as the listener packs them.
enum KeyFlag {
    kShift = 1,
    kCtrl = 2,
    kAlt = 4,
    kMeta = 8,
    kAltGraph = 16,
    kRepeat = 32,
};

// clang-format off
// The keydown listener hands each key to the state object's press
// (state.js), which queues it and wakes a waiting getch; preventDefault only
// for the keys the backend takes. A printable key or Enter, and a pointer
// pressed on the screen, are the user gestures that may start sound.
EM_JS(void, js_attach_keys, (), {
    var web = Module["web"];
    var canvas = Module["canvas"];
    var onKey = function(event) {
        // In full screen Esc is the browser's: it leaves full screen and
        // nothing else.
        if (event.key == "Escape" && document.fullscreenElement) return;
        var chars = Array.from(event.key || "");
        var character = chars.length == 1 ? chars[0].codePointAt(0) : 0;
        var flags = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
                    (event.metaKey ? 8 : 0) |
                    (event.getModifierState && event.getModifierState("AltGraph") ? 16 : 0) |
                    (event.repeat ? 32 : 0);
        var printable = character && !event.ctrlKey && !event.altKey && !event.metaKey;
        if (printable || event.key == "Enter") web.unlockAudio();
        if (web.press(event.code || "", character, flags)) event.preventDefault();
    };
    var onPointer = function() { web.unlockAudio(); };
    web.listeners = [[canvas, "keydown", onKey], [canvas, "pointerdown", onPointer]];
    web.listeners.forEach(function(l) { l[0].addEventListener(l[1], l[2]); });
});

EM_JS(void, js_detach_keys, (), {
    var web = Module["web"];
    web.listeners.forEach(function(l) { l[0].removeEventListener(l[1], l[2]); });
    web.listeners = [];
    web.keyWaiter = null;
});
// clang-format on

}  // namespace

// Called by the state object's press (state.js), for keydowns on the screen
// and the page's touch keys alike: queues the key and toggles full screen.
// Returns bit 0 set when the page should not act on the key itself, bit 1
// set when a key was queued.
extern "C" EMSCRIPTEN_KEEPALIVE int web_key_down(const char* code, int character, int flags) {
    web::DomKeyDown event;
    event.code = code;
    event.character = static_cast<uint32_t>(character);
    event.shift = (flags & kShift) != 0;
    event.ctrl = (flags & kCtrl) != 0;
    event.alt = (flags & kAlt) != 0;
    event.meta = (flags & kMeta) != 0;
    event.alt_graph = (flags & kAltGraph) != 0;
    event.repeat = (flags & kRepeat) != 0;
    const web::KeyAction action = web::translate_dom_key(event);
    if (action.key > 0) kit::queue_key(action.key, kit::kPort.waits.now_us(), event.repeat);
    if (action.refused != 0) core_words_refused(action.refused);
    if (action.full_screen) web::toggle_full_screen();
    return (action.take ? 1 : 0) | (action.key > 0 ? 2 : 0);
}

void web::input_attach() {
    kit::clear_keys();
    js_attach_keys();
}

void web::input_detach() {
    js_detach_keys();
}

// --- The busy program's turn ---------------------------------------------------

namespace {
// clang-format off
// Resolves at the browser's next task, through a message the page posts to
// itself: unlike setTimeout(0), which browsers hold to 4 ms once nested, it
// gives the browser its turn at no cost of its own.
EM_ASYNC_JS(void, js_yield_turn, (), {
    await new Promise(function(resolve) {
        var channel = new MessageChannel();
        channel.port1.onmessage = function() {
            channel.port1.close();
            resolve();
        };
        channel.port2.postMessage(0);
    });
});
// clang-format on
}  // namespace

void web::yield_turn() {
    // Keys reach the listener, and the picture that backend_present asked
    // for reaches the canvas in its animation frame, only while the browser
    // has its turn.
    js_yield_turn();
}
