// The backend kit: how delays are paced over a backend's clock, whose
// wake-ups may come late; keys that arrive during a delay on the headless
// backend; and the deferred present's once-per-change.
#include "kit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case.h"
#include "console.h"
#include "screen_test.h"

namespace {

// A backend clock that the test moves: work between delays moves it on, and
// a wait wakes `late_us` after its deadline.
struct FakeClock {
    uint64_t now_us = 0;
    uint64_t late_us = 0;
    int waits = 0;
};
FakeClock g_fake;

uint64_t FakeNow() {
    return g_fake.now_us;
}
void FakeWait(uint64_t deadline) {
    ++g_fake.waits;
    if (deadline > g_fake.now_us) g_fake.now_us = deadline;
    g_fake.now_us += g_fake.late_us;
}
const kit::Waits kFakeWaits = {FakeNow, nullptr, FakeWait};

struct Delay {
    uint64_t work_us;     // the program's work before the delay
    unsigned ms;          // the delay asked for
    uint64_t late_us;     // how late the wait wakes after its deadline
    uint64_t returns_at;  // when the delay returns, us on the clock
    int waits;            // waits it makes
};

struct PacingCase {
    const char* name;
    std::vector<Delay> delays;  // in order, the clock starting at 0
};

TEST(KitPacing, ChainsDelaysThatFollowOneAnother) {
    const PacingCase cases[] = {
        {"the first delay counts from its start", {{500, 2, 0, 2500, 1}}},
        {"a run keeps its total though each wake-up is late",
         {{0, 2, 300, 2300, 1}, {100, 2, 300, 4300, 1}, {100, 2, 300, 6300, 1}}},
        {"a late wake-up is made up by the next delays, without waiting",
         {{0, 1, 3000, 4000, 1}, {0, 2, 0, 4000, 0}, {0, 2, 0, 5000, 1}}},
        {"work just under a millisecond keeps the chain",
         {{0, 2, 0, 2000, 1}, {999, 2, 0, 4000, 1}}},
        {"work of a millisecond starts afresh", {{0, 2, 0, 2000, 1}, {1000, 2, 0, 5000, 1}}},
        {"49 ms behind still catches up", {{0, 1, 49000, 50000, 1}, {0, 2, 0, 50000, 0}}},
        {"a hidden tab's long gap starts afresh",
         {{0, 1, 60000, 61000, 1}, {0, 2, 0, 63000, 1}, {0, 2, 0, 65000, 1}}},
    };
    for (const PacingCase& c : cases) {
        kit::reset();
        g_fake = FakeClock{};
        for (size_t i = 0; i < c.delays.size(); ++i) {
            const Delay& d = c.delays[i];
            SCOPED_TRACE(support::Case(c.name)
                             .With("delay", i + 1)
                             .With("work us", d.work_us)
                             .With("ms", d.ms)
                             .With("late us", d.late_us));
            g_fake.now_us += d.work_us;
            g_fake.late_us = d.late_us;
            g_fake.waits = 0;
            kit::sleep_ms(kFakeWaits, d.ms);
            EXPECT_EQ(g_fake.now_us, d.returns_at);
            EXPECT_EQ(g_fake.waits, d.waits);
        }
    }
    kit::reset();
}

using KitKeysTest = ScreenTest;

// Keys pressed while a delay runs are queued in order and none is lost; the
// delay keeps its length, and the next one chains to it.
TEST_F(KitKeysTest, KeysDuringADelayWaitForTheNextReader) {
    headless::press('x', 5);
    headless::press_extended(72, 5);
    headless::press('y', 9);
    delay(10);
    EXPECT_EQ(headless::now(), 10u);
    EXPECT_EQ(headless::keys_left(), 3);
    EXPECT_EQ(kbhit(), 1);
    delay(2);
    EXPECT_EQ(headless::now(), 12u);
    const int expected[] = {'x', 0, 72, 'y'};
    for (int key : expected) EXPECT_EQ(getch(), key);
    EXPECT_EQ(headless::now(), 12u);
    EXPECT_EQ(kbhit(), 0);
}

// A key wait that moves the clock breaks the chain: the delay after it
// counts from its own start.
TEST_F(KitKeysTest, ADelayAfterAKeyWaitCountsFromItsStart) {
    delay(2);
    headless::press('x', 30);
    EXPECT_EQ(getch(), 'x');
    delay(2);
    EXPECT_EQ(headless::now(), 32u);
}

// A message's key wait: only a key pressed by hand once the latest picture
// has shown for the time asked closes it; keys typed ahead, pressed during
// that time or sent by a key held down are dropped on the way.
TEST_F(KitKeysTest, AFreshKeyIsPressedAnewAfterThePictureHasShown) {
    struct Press {
        int key;
        int64_t at_ms;
        bool repeat;
    };
    struct FreshCase {
        const char* name;
        std::vector<Press> presses;  // scripted before the wait, which starts at 100 ms
        int key;                     // what the wait returns
        uint32_t returns_at;         // virtual ms
    };
    const FreshCase cases[] = {
        {"a key typed ahead is dropped",
         {{'a', headless::kNow, false}, {'b', 500, false}},
         'b',
         500},
        {"keys sooner than the shown time are dropped",
         {{'a', 150, false}, {'b', 399, false}, {'c', 400, false}},
         'c',
         400},
        {"a held key's repeats never count",
         {{13, 90, false}, {13, 450, true}, {13, 483, true}, {'x', 600, false}},
         'x',
         600},
        {"an extended key gives its two codes", {{kKeyExtended + 72, 700, false}}, 0, 700},
    };
    for (const FreshCase& c : cases) {
        SCOPED_TRACE(support::Case(c.name));
        headless::reset();
        for (const Press& p : c.presses) {
            if (p.repeat)
                headless::press_repeat(p.key, p.at_ms);
            else
                headless::press(p.key, p.at_ms);
        }
        delay(100);
        putpixel(0, 0, 15);  // the message appears at 100 ms
        EXPECT_EQ(getch_fresh(300), c.key);
        EXPECT_EQ(headless::now(), c.returns_at);
        if (c.key == 0) {
            EXPECT_EQ(getch(), 72);
        }
        EXPECT_EQ(headless::keys_left(), 0);
    }
}

// A second code that getch still owes belongs to a key typed before the
// message: it is dropped with the key.
TEST_F(KitKeysTest, AFreshKeyDropsTheOwedScanCode) {
    headless::press_extended(80);
    headless::press('k', 1000);
    EXPECT_EQ(getch(), 0);
    EXPECT_EQ(getch_fresh(300), 'k');
    EXPECT_EQ(headless::keys_left(), 0);
}

TEST(KitPresent, ShowsEachChangeOnceAndAgainWhenTheScreenLostIt) {
    kit::reset();
    const uint8_t surface[4] = {};
    EXPECT_EQ(kit::take_present(), nullptr);
    kit::present_again();  // nothing handed over yet: nothing to show again
    EXPECT_FALSE(kit::present_pending());

    kit::defer_present(surface);
    kit::defer_present(surface);  // two changes before a frame: one picture
    EXPECT_TRUE(kit::present_pending());
    EXPECT_EQ(kit::take_present(), surface);
    EXPECT_EQ(kit::take_present(), nullptr);

    kit::present_again();
    EXPECT_EQ(kit::take_present(), surface);

    kit::defer_present(surface);
    kit::forget_present();
    EXPECT_EQ(kit::take_present(), nullptr);
    kit::present_again();
    EXPECT_EQ(kit::take_present(), nullptr);
    kit::reset();
}

}  // namespace
