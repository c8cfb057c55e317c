// The backend kit: what every backend would otherwise write for itself, kept
// once. The key queue, the deferred present and the pacing of delays run
// here over the backend's own clock and waits (kit::Waits); a backend keeps
// only its system's calls. Private to the platform: backends and their tests
// include it, the program never does.
//
// One thread, as the contract (backend.h) says: the backend's event side
// calls queue_key and defer_present from the same thread that waits.
#pragma once

#include <cstdint>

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
// Keys queued and not yet taken.
int queued_keys();
// Drops every queued key (a fresh keyboard).
void clear_keys();

// --- The deferred present -------------------------------------------------------

// The core's surface has changed: `pixels` (owned by the core, 640 * 480
// colour indices) is to be shown at the backend's next frame.
void defer_present(const uint8_t* pixels);
// True when the screen shows an older picture than the surface.
bool present_pending();
// The surface to show now, as it stands, once per change: nullptr when
// nothing is pending. The picture is no longer pending afterwards.
const uint8_t* take_present();
// The screen lost its picture (exposed, resized): the last surface handed
// over is pending again, if there was one.
void present_again();
// Forgets the surface and anything pending (the screen closed).
void forget_present();

// --- Delays -----------------------------------------------------------------------

// Returns once `ms` milliseconds have passed since the delay's start, or,
// chained to the previous delay (kChainedWithinUs, kMaxLagUs), since that
// one's due time. Polls before every wait, so keys are taken in and a
// deferred picture shown while it lasts; a due time already passed returns
// after one poll, without waiting.
void sleep_ms(const Waits& waits, unsigned ms);

// Everything back to the start: no keys, nothing to present, no delay to
// chain to. For a backend's reset (tests).
void reset();

}  // namespace kit
