// PLATFORM      SDL2: the system's monotonic clock; delays wait in the
//               window's event wait, so keys and pictures keep flowing.
// LIMITATIONS   a delay ends a fraction of a millisecond after it is due; a
//               run of delays with little work between them is paced from
//               the first one's start (the kit's pacing), so that lateness
//               does not add up (the wipe's 390 delays keep their 585 ms). A
//               picture put in the window during a delay can lengthen that
//               delay by its cost. A wait for a key wakes only for an event
//               or a deferred picture's frame, never on a timer of its own.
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
    const uint64_t now = sdl2::now_us();
    // A deferred picture may call for an earlier wake-up (kit::frame_wake_us).
    const uint64_t wake = open ? kit::frame_wake_us(now, deadline) : deadline;
    if (deadline == kit::kForever) {
        // Sleep in the event wait until something happens, or the frame of
        // a deferred picture comes; nothing else wakes an idle program.
        sdl2::wait_events(wake == kit::kForever ? -1 : static_cast<int>((wake - now + 999) / 1000));
        return;
    }
    if (now >= wake) return;
    const uint64_t wait_us = wake - now;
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
// turn is one poll; the words go to the accessibility bus where it is built.
const kit::Port kit::kPort = {
    {sdl2::now_us, poll, wait_until}, nullptr, nullptr, sdl2::text_getch, sdl2::kWords};
