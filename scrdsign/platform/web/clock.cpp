// PLATFORM      web: performance.now() as the clock; every wait gives the
//               browser its turn through Asyncify, so the program's own code
//               stays synchronous while keys and frames keep flowing.
// LIMITATIONS   browsers hold nested timers back to 4 ms or more, so a
//               single short delay lasts up to 4 ms. A run of delays that
//               follow one another keeps to its due times instead: a delay
//               whose due time has already passed returns at once, without
//               yielding, so the run as a whole keeps its length (the wipe's
//               390 delays, 585 ms). A hidden tab's timers run late; a run
//               that falls more than kMaxLagMs behind starts afresh rather
//               than rushing to catch up.
// CONFIGURATION none.
// DEPENDENCIES  Emscripten with Asyncify; the browser's setTimeout and
//               promises.
#include <emscripten.h>

#include "web.h"

namespace {

// A delay that starts less than this after the previous one returned
// continues that one's pacing: the program went straight on.
constexpr double kChainedWithinMs = 1.0;

// How far a run of delays may fall behind its due times and still catch up.
constexpr double kMaxLagMs = 50.0;

struct PacingState {
    bool chained;        // a previous delay has ended
    double due_ms;       // when the previous delay was due, on now_ms()
    double returned_ms;  // when it returned
};
PacingState g_pacing = {false, 0, 0};

// clang-format off
// Resolves when the timer fires or, with wake_on_key, when the key listener
// (state.js's press) calls the waiter, whichever is first. No timer at all
// for a wait on keys alone.
EM_ASYNC_JS(void, js_wait, (double ms, int wake_on_key), {
    var web = Module["web"];
    await new Promise(function(resolve) {
        var timer = 0;
        var done = function() {
            if (timer) clearTimeout(timer);
            web.keyWaiter = null;
            resolve();
        };
        if (ms >= 0) timer = setTimeout(done, Math.ceil(ms));
        if (wake_on_key) web.keyWaiter = done;
    });
});
// clang-format on

}  // namespace

double web::now_ms() {
    return emscripten_get_now();
}

void web::wait(double ms, bool wake_on_key) {
    js_wait(ms, wake_on_key ? 1 : 0);
}

uint32_t backend_clock_ms() {
    return static_cast<uint32_t>(static_cast<uint64_t>(web::now_ms()));
}

void backend_sleep_ms(unsigned ms) {
    const double start = web::now_ms();
    const bool chained = g_pacing.chained && start - g_pacing.returned_ms < kChainedWithinMs &&
                         start - g_pacing.due_ms < kMaxLagMs;
    const double due = (chained ? g_pacing.due_ms : start) + ms;
    // Keys that arrive meanwhile are queued by the listener, in order; the
    // deferred picture is drawn by its animation frame.
    for (double now = start; now < due; now = web::now_ms()) web::wait(due - now, false);
    g_pacing = {true, due, web::now_ms()};
}
