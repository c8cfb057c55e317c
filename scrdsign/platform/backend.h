// The contract between the shared platform core and a backend.
//
// The core does all drawing into one 640 x 480 surface of colour indices; a
// backend only shows that surface and supplies keys, time and tones. This
// is what the core calls, each function with what it must do. A backend
// writes three of them (backend_open, backend_close, backend_tone); the
// backend kit supplies the rest over the backend's Port (kit.h, the header
// for a backend's author). Nothing else in the program may depend on which
// backend is linked.
//
// The core calls these from one thread, and only between backend_open() and
// backend_close(), except where a function says otherwise.
#pragma once

#include <cstdint>

#include "words.h"

// A key as it crosses the contract: 1-255 is a character or control code as
// getch gives it (code page 437); kKeyExtended + scan is a key that getch
// reports as 0 followed by the scan code (arrows, F1-F10, Alt+letter, ...).
constexpr int kKeyExtended = 0x100;

// --- Written by each backend ----------------------------------------------

// Must open a display for the 640 x 480 surface, showing black, and return 0;
// or return grNotDetected (-2) when there is no display to show it on, having
// left nothing open. May be called again after backend_close().
int backend_open();

// Must release the display and everything backend_open() took. Safe to call
// when nothing is open.
void backend_close();

// Must start a square-wave tone of `hz` hertz, or stop any tone when `hz` is
// 0. Where no audio device is there, must stay silent without an error. May
// be called whether or not the display is open.
void backend_tone(unsigned hz);

// --- Supplied by the kit (contract.cpp) --------------------------------------

// The surface has changed: `pixels` holds 640 * 480 colour indices, row by
// row, owned by the core and valid until the core draws again; only the
// `count` rows from `first` on have been written since the previous call. Must get this
// picture to the screen no later than the end of the next wait (read_key or
// sleep), may defer it to pace the screen's frames (the kit's frames: about
// one a display refresh, a few at once after a pause), and must never block
// on the display's vertical sync.
void backend_present(const uint8_t* pixels, int first, int count);

// Must not block: takes in what input has arrived and returns nonzero when at
// least one key is queued. The key stays queued.
int backend_key_ready();

// Must block until a key is queued, then remove and return the oldest one.
// Must wait without spinning (a blocking event wait), and keep presenting.
int backend_read_key();

// As backend_read_key, for a key pressed anew: must drop every queued key
// ahead of the first that arrived at or after `from_ms` on backend_clock_ms()
// and is not the auto-repeat of a key held down, and return that one.
// kit::read_fresh_key does this.
int backend_read_fresh_key(uint32_t from_ms);

// Outside graphics mode (the graphics error path, before backend_open or
// after backend_close): must wait for one key on the text console the
// program was started from and return its code without echo, or return 0 at
// once where there is no console to read (standard input not a terminal, a
// page, a test). Must never wait on a pipe or a file.
int backend_text_getch();

// The program is busy and will not wait for a while (a long expansion):
// called about once per display frame, after a backend_present when the
// surface changed. Must not block and must take no key: takes in the input
// that has arrived (a close request ends the process here, as in the waits),
// and shows a deferred picture when its frame has come. A backend whose
// screen is drawn only when the program yields (the browser's) yields here,
// as briefly as it can.
void backend_service();

// Milliseconds on a monotonic clock; only differences are meaningful.
uint32_t backend_clock_ms();

// Must return once `ms` milliseconds have passed on backend_clock_ms(), as
// little later as the system allows. When the program went straight on from
// the previous sleep (it returned under a millisecond ago) and that one was
// due less than 50 ms ago, the `ms` count from when it was due, so that a
// run of short delays keeps its total length instead of adding up each
// wake-up's lateness. Keys that arrive meanwhile are queued in order, none
// lost; a deferred present is made in the meantime. kit::sleep_ms (kit.h)
// does all this over the backend's clock and waits.
void backend_sleep_ms(unsigned ms);

// What the screen means changed (words.h): one change, its texts in UTF-8.
// The core has dropped repeats of what holds, so every event is news. What
// is to be spoken comes only as kSay: the titles of kScreen and of a kPopup
// without choices are said there too, in the screen's order, so a backend
// names a screen or a pop-up with its title but does not speak it again
// (the choices of a pop-up carry its title as their name, to be heard as
// the focus comes to them).
enum class WordsKind {
    kScreen,    // a new screen: `text` its title; every layer is gone
    kControl,   // control `id` of the top layer: `role`, `label`, value `text`
    kFocus,     // the keys act on control `id` of the top layer (-1: none)
    kEdit,      // the focused control edited: `text`, caret `caret`, at most `limit`
    kEditEnd,   // that edit ended
    kPopup,     // a pop-up named `text` opens; its choices in rows of `limit` (0: a list)
    kPopupEnd,  // it closed
    kSay,       // one message `text` to speak, with `urgency`: all the program
                // said between two of its waits, in order, as one
    kProgress,  // the top layer's task has done `id` of `limit`
    kArea,      // the focus is on the screen's pixels `area`: left, top, right, bottom
};
struct WordsEvent {
    WordsKind kind;
    int id;
    WordsRole role;
    WordsUrgency urgency;
    const char* label;  // "" where the kind has none
    const char* text;   // ""
    int caret, limit;
    int area[4];  // kArea's rectangle, inclusive; zeros otherwise
};

// Must show the change to whoever reads the screen in words, or ignore it;
// must not block and take no key. May be called at any time. The kit
// forwards it to the Port's words, and drops it where that is null.
void backend_words(const WordsEvent& event);
