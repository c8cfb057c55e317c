// The colour picker: its picture, the moves without wrap-around, pick and
// Esc, and the screen beneath it put back pixel for pixel.
#include <gtest/gtest.h>

#include <vector>

#include "backend.h"
#include "case.h"
#include "graphics.h"
#include "headless.h"
#include "key_codes.h"
#include "screen_test.h"
#include "toolkit.h"

namespace {

// Queues keys on the headless backend, runs SelectColor, then checks its return value, the virtual
// clock and the screen. The tests first paint a patterned ground, so leftover or misplaced pixels
// stand out. Expected pictures are computed, not stored: PickerPixel builds them from Bevel, and
// PickerDiff compares them with a picture taken while the picker was open. Keys and watch times
// must be set up before SelectColor is called, because it returns only after a pick or Esc.
constexpr int kX = 200, kY = 150;
using support::Ext;
using support::kDown;
using support::kLeft;
using support::kRight;
using support::kUp;

// A ground in which neighbours differ, so a pixel not put back shows.
void PaintGround() {
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) putpixel(x, y, (3 * x + y) % 16);
}

// Colour of a bevel's pixel on the edge of the square (left, top) to
// (left + size, top + size), or -1 off the edge. The bottom and right edges
// are drawn last and win the top-right and bottom-left corners.
int Bevel(int px, int py, int left, int top, int size, bool raised) {
    const int right = left + size, bottom = top + size;
    if (px < left || px > right || py < top || py > bottom) return -1;
    // This test must come before the left and top one: the top-right corner lies on both edges,
    // and a raised bevel has 0 there, not 15.
    if (px == right || py == bottom) return raised ? 0 : 15;
    if (px == left || py == top) return raised ? 15 : 0;
    return -1;
}

// The open picker, pixel by pixel: the face, the two bevels, the swatches
// and the highlight on swatch `lit`. Returns -1 outside what it draws.
int PickerPixel(int px, int py, int lit, bool lit_raised) {
    for (int i = 0; i < 16; ++i) {
        // Swatches are numbered row by row, four to a row. Swatch 6 is in column 2, row 1, so its
        // corner is (222, 162).
        const int sx = kX + 2 + 10 * (i % 4), sy = kY + 2 + 10 * (i / 4);
        // Both ends are inclusive, so a swatch is 9 pixels wide on a pitch of 10, and the
        // one-pixel gap between neighbours falls through to the face colour below.
        if (px < sx || px > sx + 8 || py < sy || py > sy + 8) continue;
        if (i == lit) {
            const int b = Bevel(px, py, sx, sy, 8, lit_raised);
            // The highlight replaces the whole black frame; -1 means the pixel is inside it and
            // keeps the swatch's colour. Testing >= 0 matters because 0 is a real colour.
            if (b >= 0) return b;
        }
        const bool frame = px == sx || px == sx + 8 || py == sy || py == sy + 8;
        return frame ? 0 : i;
    }
    int b = Bevel(px, py, kX - 1, kY - 1, 44, true);
    if (b >= 0) return b;
    b = Bevel(px, py, kX, kY, 42, false);
    if (b >= 0) return b;
    if (px > kX && px < kX + 42 && py > kY && py < kY + 42) return 8;
    return -1;
}

// Returns an empty string when the picture matches, otherwise a list of wrong pixels. The scan
// runs one pixel past the outer bevel on the right and bottom, so an overrun there shows too.
std::string PickerDiff(const headless::Picture& seen, int lit, bool lit_raised) {
    if (seen.empty()) return "no picture taken";
    std::string out;
    for (int py = kY - 1; py <= kY + 44; ++py) {
        for (int px = kX - 1; px <= kX + 44; ++px) {
            int want = PickerPixel(px, py, lit, lit_raised);
            // Outside the picker the ground must still show, so this formula has to stay equal to
            // the one in PaintGround.
            if (want < 0) want = (3 * px + py) % 16;
            const int got = seen[static_cast<size_t>(py) * kScreenWidth + px];
            // Stops adding entries once the text reaches 400 characters, which keeps a wholly
            // wrong picture readable.
            if (got != want && out.size() < 400)
                out += "(" + std::to_string(px) + ", " + std::to_string(py) + ") " +
                       std::to_string(got) + " not " + std::to_string(want) + "\n";
        }
    }
    return out;
}

using SelectColorTest = ScreenTest;

struct PickCase {
    const char* name;
    std::vector<int> keys;
    int result;
    uint32_t ms;  // virtual time the picker takes
};

}  // namespace

TEST_F(SelectColorTest, MovesPickAndEscAndTheScreenComesBack) {
    // The result is 4 * row + column: Down x3 and Right x3 give 4 * 3 + 3 = 15. A pick takes 200
    // ms and Esc takes none.
    const PickCase cases[] = {
        {"Enter at once", {13}, 0, 200},
        {"Space at once", {32}, 0, 200},
        {"Right x3", {kRight, kRight, kRight, 13}, 3, 200},
        {"Right x4 stops at column 3", {kRight, kRight, kRight, kRight, 13}, 3, 200},
        {"Down x3, Right x3", {kDown, kDown, kDown, kRight, kRight, kRight, 13}, 15, 200},
        {"Up on the top row", {kUp, 13}, 0, 200},
        {"Down x4 stops at row 3", {kDown, kDown, kDown, kDown, 32}, 12, 200},
        {"Left in column 0 does not wrap", {kDown, kLeft, 13}, 4, 200},
        {"Right in column 3 does not wrap", {kRight, kRight, kRight, kRight, kDown, 13}, 7, 200},
        {"Up and Left back to 0", {kDown, kRight, kUp, kLeft, 13}, 0, 200},
        {"letters, digits, Tab, Backspace ignored", {'a', '5', 9, 8, 'x', kRight, 13}, 1, 200},
        {"other extended keys ignored", {Ext(59), Ext(71), Ext(49), kRight, 13}, 1, 200},
        {"Esc at once", {27}, -1, 0},
        {"Esc after moves", {kDown, kRight, kRight, 27}, -1, 0},
    };
    for (const PickCase& c : cases) {
        SCOPED_TRACE(support::Case(c.name));
        // The clock is compared with an absolute time below, so every case has to start from a
        // fresh backend.
        headless::reset();
        PaintGround();
        const auto before = Snapshot();
        for (int k : c.keys) headless::press(k);
        EXPECT_EQ(SelectColor(kX, kY), c.result);
        EXPECT_EQ(headless::now(), c.ms);
        // An empty queue shows that the ignored keys were read too, and that the picker did not
        // end early.
        EXPECT_EQ(headless::keys_left(), 0);
        EXPECT_EQ(DiffOutside(before, Snapshot()), "");
    }
}

TEST_F(SelectColorTest, OpensRaisedOnBlackAndPressesOnPick) {
    PaintGround();
    headless::watch(49);
    headless::watch(50);
    headless::watch(249);
    headless::press(13, 50);
    EXPECT_EQ(SelectColor(kX, kY), 0);
    // The pick arrives at 50 ms and the pressed look lasts 200 ms, hence 250; the pictures at 50
    // and 249 bracket that time.
    EXPECT_EQ(headless::now(), 250u);
    EXPECT_EQ(PickerDiff(headless::picture_at(49), 0, true), "");
    EXPECT_EQ(PickerDiff(headless::picture_at(50), 0, false), "");
    EXPECT_EQ(PickerDiff(headless::picture_at(249), 0, false), "");
}

TEST_F(SelectColorTest, AMoveRestoresTheOldFrameAndSinksTheNewHighlight) {
    PaintGround();
    // The sample times fall midway between key presses. The highlight goes from 0 to 1, stays
    // there on Up, then goes to 5 and 6; it is raised only before the first move.
    const struct {
        uint32_t at;
        int lit;
        bool raised;
    } seen[] = {{5, 0, true}, {15, 1, false}, {25, 1, false}, {35, 5, false}, {45, 6, false}};
    for (const auto& s : seen) headless::watch(s.at);
    headless::press(kRight, 10);
    headless::press(kUp, 20);  // no move: nothing redrawn
    headless::press(kDown, 30);
    headless::press(kRight, 40);
    headless::press(27, 50);
    EXPECT_EQ(SelectColor(kX, kY), -1);
    for (const auto& s : seen) {
        SCOPED_TRACE(support::Case().With("at ms", s.at));
        EXPECT_EQ(PickerDiff(headless::picture_at(s.at), s.lit, s.raised), "");
    }
}

TEST_F(SelectColorTest, DrawsOnlyInsideItsRectangleWhileOpen) {
    PaintGround();
    const auto before = Snapshot();
    headless::watch(5);
    headless::press(27, 10);
    EXPECT_EQ(SelectColor(kX, kY), -1);
    // The excluded rectangle is the outer bevel's square, from (199, 149) to (243, 193).
    EXPECT_EQ(DiffOutside(before, headless::picture_at(5), {{kX - 1, kY - 1, kX + 43, kY + 43}}),
              "");
}
