// PLATFORM      headless: a virtual clock that only delay() and waits for
//               scripted keys move; nothing ever sleeps. Delays are paced by
//               the kit, as in the other backends; the virtual clock wakes
//               exactly when due.
// LIMITATIONS   time does not pass while the program draws, so a loop that
//               neither delays nor reads keys would not advance it.
// CONFIGURATION none; tests set the idle limit (headless::set_idle_limit_ms)
//               and the pictures to take (headless::watch).
// DEPENDENCIES  the backend kit (kit.h) for the pacing.
#include <map>
#include <string>

#include "../core.h"
#include "headless.h"

namespace {

struct ClockState {
    uint32_t now_ms = 0;                          // virtual time since reset
    uint32_t idle_limit_ms = 60000;               // see ScriptExhausted
    std::map<uint32_t, headless::Picture> watch;  // watched ms -> picture (empty until taken)
};
ClockState g_clock;

uint64_t now_us() {
    return static_cast<uint64_t>(g_clock.now_ms) * 1000;
}

// A delay's wait moves the clock to its due time; a wait for a key, to the
// next scripted key's press time. A delay that takes the clock past the idle
// limit with no key left ends the test.
void wait_until(uint64_t deadline) {
    if (deadline == kit::kForever) {
        headless::internal::wait_for_key();
        return;
    }
    headless::internal::advance_clock_to(static_cast<uint32_t>((deadline + 999) / 1000));
    const int64_t idle_since = headless::internal::last_key_time();
    if (headless::keys_left() == 0 &&
        static_cast<int64_t>(g_clock.now_ms) > idle_since + g_clock.idle_limit_ms) {
        throw headless::ScriptExhausted("program idle for " +
                                        std::to_string(g_clock.idle_limit_ms) +
                                        " virtual ms after the last scripted key");
    }
}

}  // namespace

// No text console: the graphics error path ends at once.
const kit::Port kit::kPort = {{now_us, headless::internal::take_pressed_keys, wait_until},
                              headless::internal::count_present,
                              headless::internal::count_service,
                              nullptr,
                              headless::internal::record_words};

namespace headless {

uint32_t now() {
    return g_clock.now_ms;
}
void set_idle_limit_ms(uint32_t ms) {
    g_clock.idle_limit_ms = ms;
}

void watch(uint32_t at_ms) {
    g_clock.watch[at_ms];
}

const Picture& picture_at(uint32_t at_ms) {
    return g_clock.watch[at_ms];
}

void internal::advance_clock_to(uint32_t to_ms) {
    if (to_ms <= g_clock.now_ms) return;
    // The surface does not change while the clock runs, so every watched
    // millisecond in [now, to) sees the surface as it is now.
    for (auto it = g_clock.watch.lower_bound(g_clock.now_ms);
         it != g_clock.watch.end() && it->first < to_ms; ++it) {
        if (it->second.empty()) {
            const uint8_t* pixels = core_pixels();
            it->second.assign(pixels, pixels + kScreenWidth * kScreenHeight);
        }
    }
    g_clock.now_ms = to_ms;
}

void internal::reset_clock() {
    g_clock = ClockState{};
}

}  // namespace headless
