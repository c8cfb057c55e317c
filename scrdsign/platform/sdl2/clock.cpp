// PLATFORM      SDL2: the system's monotonic clock; delays wait in the
//               window's event wait, so keys and pictures keep flowing.
// LIMITATIONS   a delay ends a fraction of a millisecond after it is due; a
//               run of delays with little work between them is paced from
//               the first one's start (the kit's pacing), so that lateness
//               does not add up (the wipe's 390 delays keep their 585 ms). A
//               picture put in the window during a delay can lengthen that
//               delay by its cost.
// CONFIGURATION none.
// DEPENDENCIES  SDL2 for the event wait; the C++ steady clock for time;
//               the backend kit (kit.h) for the pacing.
#include <chrono>
#include <thread>

#include "sdl2.h"

namespace {
// Waits shorter than this are slept through in one piece; longer ones wait
// in the event loop so the window stays responsive.
constexpr uint64_t kEventWaitFromUs = 3000;

void poll() {
    if (!sdl2::display_open()) return;
    sdl2::pump_events();
    sdl2::present_due();
}

void wait_until(uint64_t deadline) {
    const bool open = sdl2::display_open();
    const int64_t due_us = open ? sdl2::present_due() : -1;
    if (deadline == kit::kForever) {
        // With a picture deferred, wake when its frame comes; otherwise
        // sleep in the event wait until something happens.
        sdl2::wait_events(due_us < 0 ? -1 : static_cast<int>((due_us + 999) / 1000));
        return;
    }
    const uint64_t now = sdl2::now_us();
    if (now >= deadline) return;
    const uint64_t left = deadline - now;
    uint64_t wait_us = left;
    // Wake for a deferred picture only when the rest of the delay can hold
    // it; otherwise the next wait shows it.
    if (due_us >= 0 && static_cast<uint64_t>(due_us) < left &&
        left - static_cast<uint64_t>(due_us) >= sdl2::present_cost_us()) {
        wait_us = static_cast<uint64_t>(due_us);
    }
    if (open && wait_us >= kEventWaitFromUs) {
        // The event wait counts in whole milliseconds; rounding down never
        // passes the deadline, and the remainder is slept at the next turn.
        sdl2::wait_events(static_cast<int>(wait_us / 1000));
    } else {
        // A short wait in one plain sleep: one wake-up, so one wake-up's
        // lateness. Events that arrive meanwhile wait in SDL's queue, in
        // order, for the next poll.
        std::this_thread::sleep_for(std::chrono::microseconds(wait_us));
    }
}

}  // namespace

uint64_t sdl2::now_us() {
    using Clock = std::chrono::steady_clock;
    static const Clock::time_point start = Clock::now();
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
}

// Pictures reach the window in the poll and the waits; a busy program's
// turn is one poll.
const kit::Port kit::kPort = {{sdl2::now_us, poll, wait_until}, nullptr, nullptr, sdl2::text_getch};
