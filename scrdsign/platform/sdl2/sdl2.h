// PLATFORM      SDL2: what the backend's own files share, and the pure key
//               translation that tests reach without a window.
// LIMITATIONS   one window; one thread for the program, and one for the
//               screen in words where an accessibility bus is there
//               (words.cpp); only the backend's files include this header,
//               and the tests of the translations.
// CONFIGURATION none here; see display.cpp (ZENTRELLO_SCALE) and sound.cpp.
// DEPENDENCIES  SDL2 (Debian libsdl2-dev).
#pragma once

#include <SDL.h>

#include <cstdint>

#include "backend.h"
#include "keys.h"
#include "kit.h"

namespace sdl2 {

// --- Key translation (input.cpp) ------------------------------------------

// The getch code of a key press through the shared PC key table (keys.h),
// or kKeyText, kKeyNone, kKeyFullScreen: `key` is the SDL key code (layout
// aware), `mods` the SDL modifier state at the press. AltGr (KMOD_MODE)
// types characters, so it never counts as Alt; where SDL reports AltGr as
// right Alt (X), input.cpp tells them apart by the text that follows.
int translate_key(SDL_Keycode key, uint16_t mods);

// --- Shared between the backend's files --------------------------------------

// Microseconds on a monotonic clock (clock.cpp), the clock of the backend's
// Port (kit::kPort): its poll takes in the events and shows a picture whose
// frame has come; its wait blocks in SDL's event wait, or for a short delay
// in one plain sleep.
uint64_t now_us();

// One byte from a terminal on standard input (input.cpp): the Port's
// text_getch.
int text_getch();

// Takes one SDL event into the backend: keys into the key queue (input.cpp),
// window events to the display (display.cpp). Closing the window ends the
// process here, with exit code 0.
void handle_event(const SDL_Event& event);

// Takes in every event waiting, without blocking. A stop signal that has
// arrived ends the process here, with exit code 0, as a close request does.
void pump_events();

// SIGTERM, SIGINT and SIGHUP, while the window is open, only set a flag that
// the next pump_events acts on; SDL's own handlers are turned off
// (SDL_HINT_NO_SIGNAL_HANDLERS) since they leave SIGHUP out. release puts
// the previous handlers back and acts on a flag that is still set.
void catch_stop_signals();
void release_stop_signals();

// Blocks until an event arrives or `timeout_ms` passes (-1: no limit), then
// takes in that event and every other one waiting. Never spins. A stop
// signal does not end SDL's event wait (it resumes its poll), so the signal's
// handler wakes a thread that sends an event; only where that thread could
// not start does a wait last at most kStopCheckMs. May return early, so
// callers loop on their condition.
constexpr int kStopCheckMs = 50;
void wait_events(int timeout_ms);

// Window side (display.cpp).
bool display_open();
// Puts the latest surface in the window if it changed and its frame has come
// (the kit's frame pacing); returns the microseconds until a deferred
// picture is due, or -1 when nothing waits to be shown.
int64_t present_due();
void display_handle_window_event(const SDL_WindowEvent& event);
void toggle_full_screen();

// The screen in words (words.cpp, built where ATK's bridge is): the Port's
// words hook, which hands each change to the accessibility bus's thread and
// returns at once. kWords is that hook, or null where it is not built.
// words_key hands a key press or release (with the text it types) to a
// screen reader on that bus, which speaks keys as they are typed; nothing
// where the words are not built.
#ifdef ZENTRELLO_SDL2_WORDS
void words(const WordsEvent& event);
void words_key(const SDL_KeyboardEvent& key);
constexpr void (*kWords)(const WordsEvent&) = words;
#else
constexpr void (*kWords)(const WordsEvent&) = nullptr;
inline void words_key(const SDL_KeyboardEvent&) {}
#endif

}  // namespace sdl2
