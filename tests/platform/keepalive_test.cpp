// keepalive(): a busy program's picture reaches the backend once per display
// frame of (virtual) time, however often it is called, and no key is taken.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console.h"
#include "graphics.h"
#include "screen_test.h"

namespace {

using KeepaliveTest = ScreenTest;

// One stretch of busy work: the virtual clock moves on by `advance_ms` (in a
// delay, as time passes between two stretches), a pixel changes, and then
// keepalive() is called `calls` times.
struct Stretch {
    unsigned advance_ms;
    int calls;
};

struct Case {
    const char* name;
    std::vector<Stretch> stretches;
    int services;  // backend services made in all
};

std::string Describe(const Case& c) {
    std::string text = c.name;
    text += ": stretches";
    for (const Stretch& s : c.stretches) {
        text += " +" + std::to_string(s.advance_ms) + " ms x" + std::to_string(s.calls);
    }
    return text;
}

TEST_F(KeepaliveTest, ServicesOncePerFrameOfTimeAndPresentsTheChangedSurface) {
    const Case cases[] = {
        {"no time passes", {{0, 20000}}, 0},
        {"one call after a frame", {{20, 1}}, 1},
        {"many calls within one frame", {{20, 20000}}, 1},
        {"less than a frame later", {{20, 5000}, {10, 5000}}, 1},
        {"a frame later", {{20, 5000}, {10, 5000}, {10, 5000}}, 2},
        {"every frame", {{16, 5000}, {16, 5000}, {16, 5000}, {16, 5000}}, 4},
        {"a long stretch of calls in still time", {{30, 100000}, {0, 100000}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Describe(c));
        closegraph();
        headless::reset();
        int driver = DETECT, mode = 0;
        initgraph(&driver, &mode, "");
        ASSERT_EQ(graphresult(), grOk);
        const int services_before = headless::service_count();
        int presents_by_keepalive = 0;
        int colour = 1;
        for (const Stretch& s : c.stretches) {
            delay(s.advance_ms);
            putpixel(0, 0, colour++);
            const int presents = headless::present_count();
            for (int i = 0; i < s.calls; ++i) keepalive();
            presents_by_keepalive += headless::present_count() - presents;
        }
        const int services = headless::service_count() - services_before;
        EXPECT_EQ(services, c.services);
        // A changed surface goes to the backend before each service, and
        // never without one.
        EXPECT_EQ(presents_by_keepalive, services);
    }
}

TEST_F(KeepaliveTest, TakesNoKeyAndDoesNothingOutsideGraphicsMode) {
    headless::press('x');
    delay(20);
    for (int i = 0; i < 10000; ++i) keepalive();
    EXPECT_EQ(headless::service_count(), 1);
    EXPECT_EQ(headless::keys_left(), 1);
    EXPECT_EQ(kbhit(), 1);
    EXPECT_EQ(getch(), 'x');

    closegraph();
    const int services = headless::service_count();
    delay(20);
    for (int i = 0; i < 10000; ++i) keepalive();
    EXPECT_EQ(headless::service_count(), services);
}

}  // namespace
