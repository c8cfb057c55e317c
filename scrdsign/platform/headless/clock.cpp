// PLATFORM     headless: a virtual clock that only delay() and waits for
//              scripted keys move; nothing ever sleeps. Delays are paced by
//              the kit, as in the other backends; the virtual clock wakes
//              exactly when due.
// LIMITATIONS  time does not pass while the program draws, so a loop that
//              neither delays nor reads keys would not advance it.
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
// next scripted key's press time.
void wait_until(uint64_t deadline) {
    if (deadline == kit::kForever) {
        headless::internal::wait_for_key();
    } else {
        headless::internal::advance_clock_to(static_cast<uint32_t>((deadline + 999) / 1000));
    }
}

}  // namespace

const kit::Waits headless::internal::kWaits = {now_us, headless::internal::take_pressed_keys,
                                               wait_until};

uint32_t backend_clock_ms() {
    return g_clock.now_ms;
}

void backend_sleep_ms(unsigned ms) {
    kit::sleep_ms(headless::internal::kWaits, ms);
    const int64_t idle_since = headless::internal::last_key_time();
    if (headless::keys_left() == 0 &&
        static_cast<int64_t>(g_clock.now_ms) > idle_since + g_clock.idle_limit_ms) {
        throw headless::ScriptExhausted("program idle for " +
                                        std::to_string(g_clock.idle_limit_ms) +
                                        " virtual ms after the last scripted key");
    }
}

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
