// The backend kit, and the one header a backend's author reads.
//
// A backend is a folder of its own under scrdsign/platform/ with the four
// files every backend has, each opening with the same banner (PLATFORM,
// LIMITATIONS, CONFIGURATION, DEPENDENCIES). The kit keeps what backends
// share (the key queue and its typed-character filter, the deferred present
// and its changed rows, a window's frame pacing and scale, the pacing of
// delays) and supplies most of the contract that the core calls (backend.h)
// over the backend's Port; a backend writes only its system's calls:
//
//   display.cpp  int backend_open();  void backend_close();
//                Must open a display for the 640 x 480 surface, showing
//                black, and return grOk (0); or return grNotDetected (-2)
//                when there is no display to show it on, having left nothing
//                open. May be called again after backend_close, which must
//                release everything backend_open took and be safe to call
//                when nothing is open. A window opens at choose_scale's
//                scale and shows pictures through show_when_due; a screen
//                with a frame callback of its own takes them with
//                take_present.
//   input.cpp    the system's key events, named as PcKeys (pc_key_of_native,
//                keys.h), into the queue (queue_press and queue_text, or
//                queue_key); the Port's text_getch and service, where it has
//                them.
//   clock.cpp    const kit::Port kit::kPort: the backend's clock and waits.
//   sound.cpp    void backend_tone(unsigned hz);
//                Must start a square-wave tone of `hz` hertz at kToneLevel,
//                or stop any tone when `hz` is 0; silent without an error
//                where there is no audio device; callable whether or not the
//                display is open.
//
// plus a header of the backend's own for what its files share, and a
// CMakeLists.txt that calls the platform's CMake function
// zentrello_backend(), which compiles the kit's forwards (contract.cpp)
// into the backend.
//
// Private to the platform: backends and their tests include it, the program
// never does. One thread, as the contract says: the backend's event side
// calls queue_key and defer_present from the same thread that waits.
#pragma once

#include <cstdint>
#include <string>

#include "backend.h"

namespace kit {

// A wait with no deadline: until input arrives.
constexpr uint64_t kForever = UINT64_MAX;

// A delay that starts less than this after the previous one returned carries
// on that one's pacing: the program went straight on from one to the next,
// so the new delay counts from the previous one's due time, and a late
// wake-up is made up by the next delay instead of adding up over a run.
constexpr uint64_t kChainedWithinUs = 1000;
// How far a run of delays may fall behind its due times and still catch up
// (a hidden browser tab's timers fire seconds late). Further behind, the
// next delay counts from its own start, rather than rushing through the rest.
constexpr uint64_t kMaxLagUs = 50000;

// The speaker's level, as a share of the audio output's full scale: a
// speaker, not an alarm.
constexpr double kToneLevel = 0.2;

// The backend's own clock and waits.
struct Waits {
    // Microseconds on the backend's monotonic clock.
    uint64_t (*now_us)();
    // Takes in the input that has arrived and shows a deferred picture whose
    // frame has come. Never blocks. Null where input arrives on its own (a
    // browser's listener) and the screen is drawn elsewhere.
    void (*poll)();
    // Blocks until `deadline_us` on now_us(), or with kForever until input
    // arrives; gives the system its turn meanwhile. May return early; the kit
    // loops on its own condition. Must return at once when the deadline has
    // passed.
    void (*wait_until)(uint64_t deadline_us);
};

// What a backend provides beside backend_open, backend_close and
// backend_tone; the kit's contract forwards call nothing else of it.
struct Port {
    // The clock, the poll and the wait every delay and key wait runs on.
    Waits waits;
    // The surface has changed and the kit has deferred it: ask the screen for
    // a frame. Null where the poll shows a picture whose frame has come.
    void (*present)();
    // The busy program's turn (backend_service in backend.h): takes in the
    // input that has arrived and shows a picture whose frame has come,
    // without blocking and without taking a key. Null: one poll.
    void (*service)();
    // A key from the text console the program was started from, outside
    // graphics mode (backend_text_getch in backend.h): waits for one and
    // returns it without echo, never waiting on a pipe or a file. Null where
    // there is no console: 0 at once.
    int (*text_getch)();
    // The screen in words changed (backend_words in backend.h). Null: the
    // backend says nothing, and the words cost only the core's comparison.
    void (*words)(const WordsEvent& event);
};

// The backend's Port, defined by the backend (clock.cpp).
extern const Port kPort;

// --- Keys ---------------------------------------------------------------------

// Queues a backend key (backend.h) behind those already queued. `at_us` is
// when it arrived, on the backend's clock (now_us of its Waits); `repeat`
// says that the system sent it for a key held down (auto-repeat).
void queue_key(int key, uint64_t at_us, bool repeat = false);
// Polls, then tells whether a key is queued; takes none.
bool key_ready(const Waits& waits);
// Polls and waits until a key is queued, then removes and returns the oldest.
int read_key(const Waits& waits);
// As read_key, for a key pressed anew: drops every key ahead of the first
// that arrived at or after `from_us` and is not an auto-repeat, waiting as
// long as none such is queued, then removes and returns that one.
int read_fresh_key(const Waits& waits, uint64_t from_us);
// When read_key or read_fresh_key last returned a key, on the clock it
// waited on; 0 before.
uint64_t key_taken_us();
// Keys queued and not yet taken.
int queued_keys();

// A system that sends a key's press and then, apart, the text it types (SDL's
// key and text events, Windows' key and character messages) hands both over
// here, and only a press that types lets its text through: Alt+N or Ctrl+A
// adds no character. `code` is the press's pc_key_code() (keys.h): a backend
// key is queued; kKeyText lets the text that follows through; anything else
// (kKeyNone, kKeyFullScreen, which the backend acts on itself) lets none.
// The text is queued in code page 437, as auto-repeat when its press was,
// and dropped where code page 437 has no such character.
void queue_press(int code, uint64_t at_us, bool repeat);
void queue_text(const char* utf8, uint64_t at_us);
// Drops every queued key (a fresh keyboard).
void clear_keys();

// --- The deferred present -------------------------------------------------------

// Rows of the surface, from `first`, `count` of them (0: none).
struct Rows {
    int first;
    int count;
};
constexpr Rows kAllRows = {0, 480};

// The core's surface has changed: `pixels` (owned by the core, 640 * 480
// colour indices) is to be shown at the backend's next frame; `written` are
// the rows written since it was last handed over (the others are as they
// were then).
void defer_present(const uint8_t* pixels, Rows written = kAllRows);
// True when the screen shows an older picture than the surface.
bool present_pending();
// The surface to show now, as it stands, once per change: nullptr when
// nothing is pending. The picture is no longer pending afterwards. With
// `changed`, also the rows in which it differs from the picture taken before
// (every row of the first picture, and after present_again): a screen that
// keeps its picture converts and copies only those. Only the rows written
// since then are compared.
const uint8_t* take_present(Rows* changed = nullptr);
// The screen lost its picture (exposed, resized): the last surface handed
// over is pending again, if there was one, every row of it.
void present_again();
// Forgets the surface and anything pending (the screen closed).
void forget_present();

// --- Frames of a screen whose pictures cost time (a window; frames.cpp) ----------

// Presents may take at most this share of the time (1 / kCostShare), on
// average: where a present is slow (a software-rendered virtual display)
// frames thin out rather than stretch the program's delays.
constexpr uint64_t kCostShare = 20;
// Frames that may go at once after a pause (the first frame, the first after
// the program was idle): the pacing never holds back the picture that
// answers a key, such as the design screen's marker at its next field (the
// marker's last blink, its erasing and its new place).
constexpr int kFrameBurst = 3;
// The refresh assumed where a screen does not tell its own: 60 Hz.
constexpr uint64_t kDefaultRefreshUs = 16667;

// A screen opened whose display shows a new picture every `refresh_us` (0:
// unknown, kDefaultRefreshUs): no frames yet, nothing known of their cost.
void frames_open(uint64_t refresh_us);
// The microseconds until the next frame may go, 0 when it may go now: at
// most one per display refresh and presents taking at most 1 / kCostShare
// of the time, steadily; up to kFrameBurst frames at once after a pause.
uint64_t frame_wait_us(uint64_t now_us);
// What putting a picture on the screen takes, a running mean, 0 before any
// (the first present after opening, which sets the screen up, does not count).
uint64_t frame_cost_us();
// Puts the deferred picture on the screen through `show` once its frame has
// come (frame_wait_us), timing it on `waits`' clock; returns the microseconds
// until its frame comes, or -1 when nothing waits to be shown. `show` gets
// the surface and the rows that changed (take_present).
int64_t show_when_due(const Waits& waits, void (*show)(const uint8_t* pixels, Rows changed));
// When a wait until `deadline_us` (kForever: for input) that starts at
// `now_us` should wake to show the deferred picture: at its frame when that
// comes first and, in a delay, the rest of the delay can hold the picture's
// cost; otherwise at the deadline, and the next wait shows it.
uint64_t frame_wake_us(uint64_t now_us, uint64_t deadline_us);

// --- The window's scale (frames.cpp) ------------------------------------------------

constexpr int kMaxScale = 16;  // largest scale ZENTRELLO_SCALE may ask for

// The scale a window opens at, and what to tell the user about it: one line
// for standard error, without the program's name or a newline, or empty when
// all is as asked.
struct ScaleChoice {
    int scale;
    std::string message;
};

// The scale for ZENTRELLO_SCALE's text `value` (nullptr when unset) on a
// desktop of `desktop_w` x `desktop_h` pixels (0 x 0 when unknown). `area`
// names that rectangle in the message: "desktop", or "work area" where the
// backend measures the desktop without its task bar (Windows).
// - unset or empty: the largest scale that fits 90 % of the desktop (1 when
//   the desktop is unknown), silently;
// - not a whole number from 1 to kMaxScale ("abc", "0", "2.5", "+2"): that
//   same default, with a message naming the variable, the value and the range;
// - a window larger than the desktop: the largest scale that fits it (at
//   least 1), with a message;
// - otherwise the scale asked for, silently.
ScaleChoice choose_scale(const char* value, int desktop_w, int desktop_h,
                         const char* area = "desktop");

// --- Delays -----------------------------------------------------------------------

// Returns once `ms` milliseconds have passed since the delay's start, or,
// chained to the previous delay (kChainedWithinUs, kMaxLagUs), since that
// one's due time. Polls before every wait, so keys are taken in and a
// deferred picture shown while it lasts; a due time already passed returns
// after one poll, without waiting.
void sleep_ms(const Waits& waits, unsigned ms);

// Everything back to the start: no keys, nothing to present, no frames, no
// delay to chain to. For a backend's reset (tests).
void reset();

}  // namespace kit
