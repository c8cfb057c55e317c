// PLATFORM      headless: what the backend's own files share, and the test
//               controls: the script of keys, the virtual clock, pictures
//               of the surface at chosen virtual times, the record of
//               tones and the record of the screen in words.
// LIMITATIONS   only the backend's files, tests and build tools (the icon)
//               include this header.
// CONFIGURATION none.
// DEPENDENCIES  the backend kit (kit.h).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "backend.h"
#include "graphics.h"
#include "kit.h"

namespace headless {

// A scripted key. `key` is a backend key (backend.h): a code 1-255, or
// kKeyExtended + scan. It is pressed at virtual time `at_ms`; kNow means it is
// waiting from the moment it is scripted. `repeat` plays a key held down: the
// system's auto-repeat of the key pressed before it.
constexpr int64_t kNow = -1;
struct Key {
    int key;
    int64_t at_ms = kNow;
    bool repeat = false;
};

// Thrown out of getch (or a delay) when the script can no longer drive the
// program: getch with no key left, or the clock running idle_limit_ms past
// the last key (its press time, or when it was taken) while the program only
// polls.
struct ScriptExhausted : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A tone change: at virtual time `at_ms` the tone became `hz` (0: silence).
struct Tone {
    uint32_t at_ms;
    unsigned hz;
};

using Picture = std::vector<uint8_t>;  // 640 * 480 colour indices, row by row

// Back to a fresh machine: clock 0, no keys, no tones, no watches, the next
// backend_open succeeding, the idle limit 60 000 ms. Does not touch the core;
// tests call initgraph after it.
void reset();

// Appends keys to the script, in order. Keys with a time become available
// when the clock reaches it; a key cannot be pressed before the one ahead.
void press(int key, int64_t at_ms = kNow);
void type(const std::string& chars, int64_t at_ms = kNow);  // one key a byte
void press_extended(int scan, int64_t at_ms = kNow);
// An auto-repeat of `key`, held down since an earlier press.
void press_repeat(int key, int64_t at_ms = kNow);
int keys_left();

// Virtual milliseconds since reset(); advanced only by delay and by getch
// waiting for a key scripted with a later time.
uint32_t now();
void set_idle_limit_ms(uint32_t ms);

// Asks for a picture of the surface as it stood during virtual millisecond
// `at_ms`; picture_at() returns it once the clock has passed that time (an
// empty picture before). The surface during a wait is the one drawn before it.
void watch(uint32_t at_ms);
const Picture& picture_at(uint32_t at_ms);

// Every tone change since reset(), in order.
const std::vector<Tone>& tones();

// Every change of the screen in words since reset() (words.h), in order,
// one line each, as the backend got it, with what waits to be said at the
// program's next wait said first:
//   screen "Main Menu Design"        popup "Colours" in rows of 4   popup end
//   control 3 field "BackGround Color" = "1, blue"        focus 3
//   edit "Me" caret 2 of 33          edit end             progress 4 of 100
//   say "..."                        say! "..." (assertive)
//   area 95 143 508 155 (left, top, right, bottom)
const std::vector<std::string>& words();
// Whether the words are kept (they are after reset()). A tool that runs the
// program for its figures turns them off, as the window's backend ignores
// them: a long run's every progress step would otherwise stay in memory.
void keep_words(bool keep);

// How many times the core presented a changed surface.
int present_count();
// How many times keepalive() serviced the backend (backend_service).
int service_count();

// The next backend_open returns `code` (grOk, or grNotDetected to play a
// machine without a display).
void set_open_result(int code);
bool is_open();

}  // namespace headless

// Shared between the headless backend's own files; not for tests. The
// virtual clock and waits are the backend's Port (kit::kPort, clock.cpp).
namespace headless::internal {
// The Port's present and service: they only count (display.cpp, input.cpp).
void count_present();
void count_service();
// The Port's words: records the change (display.cpp).
void record_words(const WordsEvent& event);
// Queues, in the kit, the scripted keys whose press time has come, in order.
void take_pressed_keys();
// Moves the clock to the next scripted key's press time; throws
// ScriptExhausted when no key is left.
void wait_for_key();
// Moves the virtual clock forward to `to_ms`, taking the watched pictures
// whose millisecond it passes.
void advance_clock_to(uint32_t to_ms);
// The later of the last scripted key's press time and the time the last key
// was taken: where the idle limit counts from.
int64_t last_key_time();
void reset_display();
void reset_input();
void reset_clock();
void reset_sound();
}  // namespace headless::internal
