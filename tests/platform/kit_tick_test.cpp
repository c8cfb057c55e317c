// The wipe's pacing where the system timer is coarse: Windows wakes a wait
// only at its timer's tick, 15.6 ms by default (a program may ask for 1 ms,
// and high-resolution timers are finer, but none of that is promised). Run
// on a clock whose waits wake at the first tick after their deadline, the
// wipe's 390 delays still last 585 ms within 5 %, since a delay already due
// returns without waiting.
#include <gtest/gtest.h>

#include "case.h"
#include "kit.h"

namespace {

// A clock that the test moves: work between delays moves it on, and a wait
// wakes at the first multiple of `tick_us` at or after its deadline.
struct TickClock {
    uint64_t now_us = 0;
    uint64_t tick_us = 1;
    int waits = 0;
};
TickClock g_tick;

uint64_t TickNow() {
    return g_tick.now_us;
}
void TickWait(uint64_t deadline) {
    ++g_tick.waits;
    if (deadline <= g_tick.now_us) return;
    g_tick.now_us = (deadline + g_tick.tick_us - 1) / g_tick.tick_us * g_tick.tick_us;
}
const kit::Waits kTickWaits = {TickNow, nullptr, TickWait};

TEST(KitPacingOnATimerTick, TheWipeKeepsItsLength) {
    struct Row {
        const char* name;
        uint64_t tick_us;  // the system timer's period
        uint64_t work_us;  // drawing one line of the wipe
    };
    const Row rows[] = {
        {"Windows' default tick", 15625, 0},
        {"Windows' default tick, slow drawing", 15625, 300},
        {"a 1 ms tick (timeBeginPeriod)", 1000, 20},
        {"a 0.5 ms tick (high-resolution timer)", 500, 20},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(
            support::Case(row.name).With("tick us", row.tick_us).With("work us", row.work_us));
        kit::reset();
        g_tick = TickClock{1000000, row.tick_us, 0};  // a clock that has run a while
        const uint64_t start = g_tick.now_us;
        // The wipe: 195 lines down with delay(2), 195 up with delay(1).
        for (int line = 0; line < 390; ++line) {
            g_tick.now_us += row.work_us;
            kit::sleep_ms(kTickWaits, line < 195 ? 2 : 1);
        }
        const double took_ms = static_cast<double>(g_tick.now_us - start) / 1000.0;
        EXPECT_GE(took_ms, 585.0);
        EXPECT_LE(took_ms, 585.0 * 1.05);
        // Most delays find their due time passed and do not wait at all.
        if (row.tick_us > 10000) {
            EXPECT_LT(g_tick.waits, 60);
        }
    }
}

}  // namespace
