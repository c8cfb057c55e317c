// PLATFORM      web: performance.now() as the clock; every wait gives the
//               browser its turn through Asyncify, so the program's own code
//               stays synchronous while keys and frames keep flowing.
// LIMITATIONS   browsers hold nested timers back to 4 ms or more, so a
//               single short delay lasts up to 4 ms. A run of delays that
//               follow one another keeps to its due times instead (the kit's
//               pacing): a delay whose due time has already passed returns
//               at once, without yielding, so the run as a whole keeps its
//               length (the wipe's 390 delays, 585 ms). A hidden tab's
//               timers run late; a run that falls more than kit::kMaxLagUs
//               behind starts afresh rather than rushing to catch up.
// CONFIGURATION none.
// DEPENDENCIES  Emscripten with Asyncify; the browser's setTimeout and
//               promises; the backend kit (kit.h) for the pacing.
#include <emscripten.h>

#include "web.h"

namespace {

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

uint64_t now_us() {
    return static_cast<uint64_t>(emscripten_get_now() * 1000.0);
}

// A delay's wait is woken by its timer alone: keys that arrive meanwhile
// are queued by the listener, in order, and the deferred picture is drawn by
// its animation frame. A wait for a key is woken by the key.
void wait_until(uint64_t deadline) {
    if (deadline == kit::kForever) {
        js_wait(-1, 1);
        return;
    }
    const uint64_t now = now_us();
    if (now < deadline) js_wait(static_cast<double>(deadline - now) / 1000.0, 0);
}

}  // namespace

// The backend's Port: the page's monotonic clock (performance.now), and
// waits that give the browser its turn until the deadline, or with
// kit::kForever until a key is queued. Keys come in through the listener and
// the canvas is drawn in its animation frame, both while the browser has its
// turn: nothing to poll. A page has no text console: the graphics error
// stands on the page (page.js) and the program ends at once.
const kit::Port kit::kPort = {
    {now_us, nullptr, wait_until}, web::request_frame, web::yield_turn, nullptr, web::words};
