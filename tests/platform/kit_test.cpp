// The backend kit: how delays are paced over a backend's clock, whose
// wake-ups may come late or only at a coarse timer's tick; keys that arrive during a delay on the
// headless backend; the typed-character filter; the deferred present's once-per-change and its
// changed rows; and when a window's frames may go.
#include "kit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case.h"
#include "console.h"
#include "core.h"
#include "keys.h"
#include "screen_test.h"

namespace {

// A backend clock that the test moves: work between delays moves it on, and
// a wait for a deadline still ahead wakes at the first multiple of `tick_us`
// at or after it (a system timer's tick; 1: the deadline itself); every wait
// then wakes `late_us` after that.
struct FakeClock {
    uint64_t now_us = 0;
    uint64_t late_us = 0;
    int waits = 0;
    uint64_t tick_us = 1;
};
FakeClock g_fake;

uint64_t FakeNow() {
    return g_fake.now_us;
}
void FakeWait(uint64_t deadline) {
    ++g_fake.waits;
    if (deadline > g_fake.now_us)
        g_fake.now_us = (deadline + g_fake.tick_us - 1) / g_fake.tick_us * g_fake.tick_us;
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

// The wipe's pacing where the system timer is coarse: Windows wakes a wait
// only at its timer's tick, 15.6 ms by default (a program may ask for 1 ms,
// and high-resolution timers are finer, but none of that is promised). On a
// clock whose waits wake at the first tick after their deadline, the wipe's
// 390 delays still last 585 ms within 5 %, since a delay already due returns
// without waiting.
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
        g_fake = FakeClock{1000000, 0, 0, row.tick_us};  // a clock that has run a while
        const uint64_t start = g_fake.now_us;
        // The wipe: 195 lines down with delay(2), 195 up with delay(1).
        for (int line = 0; line < 390; ++line) {
            g_fake.now_us += row.work_us;
            kit::sleep_ms(kFakeWaits, line < 195 ? 2 : 1);
        }
        const double took_ms = static_cast<double>(g_fake.now_us - start) / 1000.0;
        EXPECT_GE(took_ms, 585.0);
        EXPECT_LE(took_ms, 585.0 * 1.05);
        // Most delays find their due time passed and do not wait at all.
        if (row.tick_us > 10000) {
            EXPECT_LT(g_fake.waits, 60);
        }
    }
    g_fake = FakeClock{};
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

// A key's press and the text it types arrive apart: only a press that types
// lets its text through, and the text is an auto-repeat when its press was.
TEST(KitKeys, OnlyAPressThatTypesLetsItsTextThrough) {
    struct Step {
        int press;         // a press's pc_key_code, or kTextOnly
        const char* text;  // the text event that follows, UTF-8; nullptr for none
        bool repeat;       // the press is an auto-repeat
    };
    struct QueueCase {
        const char* name;
        std::vector<Step> steps;
        std::vector<int> keys;      // what the queue then holds, oldest first
        std::vector<bool> repeats;  // and which of them are auto-repeats
    };
    const int kAltN = kKeyExtended + 49;
    constexpr int kTextOnly = -1000;  // a text event with no press before it
    const QueueCase cases[] = {
        {"a typed letter", {{kKeyText, "a", false}}, {'a'}, {false}},
        {"Alt+N adds no n", {{kAltN, "n", false}}, {kAltN}, {false}},
        {"Ctrl+A adds no a", {{1, "a", false}}, {1}, {false}},
        {"a key that gives nothing adds no text", {{kKeyNone, "x", false}}, {}, {}},
        {"text in code page 437", {{kKeyText, "\xC3\xA9", false}}, {0x82}, {false}},
        {"a character code page 437 lacks is dropped", {{kKeyText, "\xE2\x82\xAC", false}}, {}, {}},
        {"a held key's text repeats with it",
         {{kKeyText, "x", false}, {kKeyText, "x", true}},
         {'x', 'x'},
         {false, true}},
        {"Enter then its text: one Enter", {{13, "\r", false}}, {13}, {false}},
        {"text before any press types", {{kTextOnly, "q", false}}, {'q'}, {false}},
    };
    auto queue = [](const std::vector<Step>& steps) {
        kit::reset();
        for (const Step& step : steps) {
            if (step.press != kTextOnly) kit::queue_press(step.press, 0, step.repeat);
            if (step.text) kit::queue_text(step.text, 0);
        }
    };
    for (const QueueCase& c : cases) {
        SCOPED_TRACE(support::Case(c.name));
        queue(c.steps);
        std::vector<int> keys;
        while (kit::queued_keys() > 0) keys.push_back(kit::read_key(kFakeWaits));
        EXPECT_EQ(keys, c.keys);
        // Read again as fresh keys, which skip auto-repeats: what is left
        // are the keys that are not.
        queue(c.steps);
        std::vector<int> fresh, got_fresh;
        for (size_t i = 0; i < c.keys.size(); ++i) {
            if (!c.repeats[i]) fresh.push_back(c.keys[i]);
        }
        for (size_t i = 0; i < fresh.size(); ++i) {
            got_fresh.push_back(kit::read_fresh_key(kFakeWaits, 0));
        }
        EXPECT_EQ(got_fresh, fresh);
    }
    kit::reset();
}
// Each picture taken tells the rows in which it differs from the one taken
// before: all of them at first and once the screen lost its picture, none
// when a change was undone before the frame came.
TEST(KitPresent, TellsTheRowsThatChanged) {
    struct Change {
        int row;  // set one pixel of this row to `colour` before the frame
        uint8_t colour;
    };
    struct Frame {
        std::vector<Change> changes;
        bool lost;  // the screen lost its picture (present_again) first
        kit::Rows rows;
    };
    struct RowsCase {
        const char* name;
        std::vector<Frame> frames;
    };
    const RowsCase cases[] = {
        {"the first picture: every row", {{{}, false, {0, 480}}}},
        {"one row", {{{}, false, {0, 480}}, {{{7, 1}}, false, {7, 1}}}},
        {"the band from the first to the last",
         {{{}, false, {0, 480}}, {{{5, 1}, {9, 2}}, false, {5, 5}}}},
        {"the edges", {{{}, false, {0, 480}}, {{{0, 3}, {479, 3}}, false, {0, 480}}}},
        {"the last row", {{{}, false, {0, 480}}, {{{479, 4}}, false, {479, 1}}}},
        {"a change undone before the frame: none",
         {{{}, false, {0, 480}}, {{{3, 5}, {3, 0}}, false, {0, 0}}}},
        {"changes of two hand-overs in one frame",
         {{{}, false, {0, 480}}, {{{2, 1}}, false, {2, 1}}, {{{4, 1}, {8, 1}}, false, {4, 5}}}},
        {"the screen lost its picture: every row",
         {{{}, false, {0, 480}}, {{{6, 1}}, true, {0, 480}}, {{{6, 2}}, false, {6, 1}}}},
    };
    std::vector<uint8_t> surface(kScreenWidth * kScreenHeight);
    for (const RowsCase& c : cases) {
        kit::reset();
        std::fill(surface.begin(), surface.end(), 0);
        for (size_t i = 0; i < c.frames.size(); ++i) {
            const Frame& f = c.frames[i];
            SCOPED_TRACE(support::Case(c.name).With("frame", i + 1));
            for (const Change& change : f.changes) {
                surface[change.row * kScreenWidth + 100] = change.colour;
                kit::defer_present(surface.data());
            }
            if (f.changes.empty()) kit::defer_present(surface.data());
            if (f.lost) kit::present_again();
            kit::Rows rows = {-1, -1};
            EXPECT_EQ(kit::take_present(&rows), surface.data());
            EXPECT_EQ(rows.first, f.rows.first);
            EXPECT_EQ(rows.count, f.rows.count);
        }
    }
    kit::reset();
}

// A window's frames on a clock the test moves: steadily one a refresh, or
// one per twenty times a present's cost where presents are slow; after a
// pause up to three at once, so the picture that answers a key is never held
// back; the first present, which sets the screen up, does not count towards
// the cost.
TEST(KitFrames, PaceSteadilyAndLetABurstGoAfterAPause) {
    struct Attempt {
        uint64_t at_us;    // the program hands over a picture and the poll comes
        uint64_t cost_us;  // what showing it takes
        uint64_t wait_us;  // what show_when_due answers: 0 when it showed the picture
    };
    struct FramesCase {
        const char* name;
        std::vector<Attempt> attempts;
    };
    const FramesCase cases[] = {
        {"the first frame goes at once, its set-up cost aside",
         {{0, 90000, 0}, {100, 100, 0}, {200, 100, 0}}},
        {"three at once, then one a refresh",
         {{0, 100, 0},
          {10, 100, 0},
          {20, 100, 0},
          {30, 100, 16637},
          {16667, 100, 0},
          {16677, 100, 16657}}},
        {"after a pause the burst is there again",
         {{0, 100, 0},
          {10, 100, 0},
          {20, 100, 0},
          {200000, 100, 0},
          {200010, 100, 0},
          {200020, 100, 0}}},
        {"slow presents: a twentieth of the time",
         {{0, 5000, 0},
          {10000, 2000, 0},
          {20000, 2000, 0},
          {30000, 2000, 0},
          {40000, 2000, 16667},
          {56667, 2000, 0},
          {56677, 2000, 39990}}},
    };
    struct Show {
        static void Picture(const uint8_t*, kit::Rows) { g_fake.now_us += g_fake.late_us; }
    };
    std::vector<uint8_t> surface(kScreenWidth * kScreenHeight);
    for (const FramesCase& c : cases) {
        kit::reset();
        kit::frames_open(16667);
        g_fake = FakeClock{};
        for (size_t i = 0; i < c.attempts.size(); ++i) {
            const Attempt& a = c.attempts[i];
            SCOPED_TRACE(support::Case(c.name).With("attempt", i + 1).With("at us", a.at_us));
            g_fake.now_us = a.at_us;
            g_fake.late_us = a.cost_us;  // Show moves the clock by the cost
            surface[i] ^= 1;
            kit::defer_present(surface.data());
            const int64_t wait = kit::show_when_due(kFakeWaits, Show::Picture);
            EXPECT_EQ(wait < 0 ? 0 : static_cast<uint64_t>(wait), a.wait_us);
            if (wait > 0) kit::take_present();  // the test moves on without it
        }
    }
    kit::reset();
}

// A wait wakes for a deferred picture's frame only where that comes before
// its deadline and, in a delay, the rest of the delay can hold the picture.
TEST(KitFrames, WaitsWakeForAFrameThatFitsBeforeTheirDeadline) {
    struct WakeCase {
        const char* name;
        bool pending;
        uint64_t deadline_us;
        uint64_t wake_us;
    };
    // A burst of three frames at 0, 1 and 2 ms, each costing 400 us: the
    // next may go one refresh after the first.
    const uint64_t next = 16667;
    const WakeCase cases[] = {
        {"nothing to show: the deadline", false, 10000, 10000},
        {"nothing to show, a key wait: no wake-up", false, kit::kForever, kit::kForever},
        {"a key wait wakes for the frame", true, kit::kForever, next},
        {"a delay past the frame wakes for it", true, next + 20000, next},
        {"a delay that ends before the frame: its deadline", true, next - 1, next - 1},
        {"too little left after the frame: the deadline", true, next + 100, next + 100},
    };
    struct Show {
        static void Picture(const uint8_t*, kit::Rows) { g_fake.now_us += 400; }
    };
    std::vector<uint8_t> surface(kScreenWidth * kScreenHeight);
    for (const WakeCase& c : cases) {
        SCOPED_TRACE(support::Case(c.name));
        kit::reset();
        kit::frames_open(16667);
        g_fake = FakeClock{};
        for (int i = 0; i < 3; ++i) {
            g_fake.now_us = static_cast<uint64_t>(i) * 1000;
            surface[i] ^= 1;
            kit::defer_present(surface.data());
            ASSERT_EQ(kit::show_when_due(kFakeWaits, Show::Picture), -1);
        }
        if (c.pending) kit::defer_present(surface.data());
        EXPECT_EQ(kit::frame_wake_us(5000, c.deadline_us), c.wake_us);
    }
    kit::reset();
}
// The core hands the backend the band of rows its drawing wrote, and the
// kit compares only those: every kind of drawing must mark the rows it
// writes, or a screen would miss them. Each case draws on the surface as the
// previous one left it, then a wait presents it.
TEST_F(KitKeysTest, EveryDrawingHandsOverTheRowsItWrote) {
    struct DrawCase {
        const char* name;
        void (*draw)();
        kit::Rows rows;  // the rows that changed, as the screen is told
    };
    const DrawCase cases[] = {
        {"one pixel", [] { putpixel(5, 100, 3); }, {100, 1}},
        {"a bar",
         [] {
             setfillstyle(SOLID_FILL, 2);
             bar(10, 20, 30, 40);
         },
         {20, 21}},
        {"a full-width bar",
         [] {
             setfillstyle(SOLID_FILL, 4);
             bar(0, 200, 639, 209);
         },
         {200, 10}},
        {"a bar clipped at the bottom",
         [] {
             setfillstyle(SOLID_FILL, 5);
             bar(-5, 470, 700, 900);
         },
         {470, 10}},
        {"a line",
         [] {
             setcolor(14);
             line(0, 300, 100, 302);
         },
         {300, 3}},
        {"the same pixel in the same colour", [] { putpixel(5, 100, 3); }, {0, 0}},
        {"the top and bottom rows",
         [] {
             putpixel(0, 0, 9);
             putpixel(639, 479, 9);
         },
         {0, 480}},
        {"a saved image put back elsewhere",
         [] {
             static uint8_t saved[64 * 64 + 8];
             getimage(10, 20, 30, 40, saved);
             putimage(100, 60, saved, COPY_PUT);
         },
         {60, 21}},
    };
    ASSERT_EQ(kbhit(), 0);
    kit::Rows rows;
    ASSERT_NE(kit::take_present(&rows), nullptr);  // initgraph's black, every row
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(support::Case(c.name));
        c.draw();
        EXPECT_EQ(kbhit(), 0);
        rows = {-1, -1};
        const bool presented = kit::take_present(&rows) != nullptr;
        EXPECT_EQ(presented ? rows.first : 0, c.rows.first);
        EXPECT_EQ(presented ? rows.count : 0, c.rows.count);
    }
}
}  // namespace
