// Frames, panels, shadowed text and the wipe, checked pixel by pixel.
#include <gtest/gtest.h>

#include "case.h"
#include "console.h"
#include "graphics.h"
#include "screen_test.h"
#include "toolkit.h"
#include "toolkit_test.h"

using toolkit_test::Paint;
using toolkit_test::TextPixels;

using FramesTest = ScreenTest;

namespace {

constexpr int kGround = 3;  // neither bevel colour nor the shadow's

// Width and height are distances to the far edge, so a frame covers width + 1 by height + 1
// pixels. In the cases below only state 1 puts 15 on the first pair; 0, 2 and -1 all give the
// reversed colours.
struct BevelCase {
    int width, height, state;
    int first, second;  // colour of the left/top pair, of the bottom/right pair
};

}  // namespace

TEST_F(FramesTest, Box3DEdgesAndCornersFollowTheDrawingOrder) {
    const BevelCase cases[] = {
        {0, 0, 1, 15, 0}, {0, 0, 0, 0, 15},  {6, 4, 1, 15, 0}, {6, 4, 0, 0, 15},
        {6, 4, 2, 0, 15}, {6, 4, -1, 0, 15}, {1, 1, 1, 15, 0}, {5, 0, 1, 15, 0},
    };
    const int x = 10, y = 20;
    for (const BevelCase& c : cases) {
        // Repainted for each case, since the frames share one corner and an earlier one would
        // otherwise show through.
        Paint({0, 0, 40, 40}, kGround);
        Box3D(x, y, c.width, c.height, c.state);
        SCOPED_TRACE(support::Case("Box3D")
                         .With("width", c.width)
                         .With("height", c.height)
                         .With("state", c.state)
                         .Below(Dump({x - 1, y - 1, x + c.width + 1, y + c.height + 1})));
        // The scan runs one pixel past the frame on every side, so a line drawn too long or
        // misplaced is caught as well.
        for (int py = y - 1; py <= y + c.height + 1; ++py) {
            for (int px = x - 1; px <= x + c.width + 1; ++px) {
                const bool left = px == x, top = py == y;
                const bool right = px == x + c.width, bottom = py == y + c.height;
                const bool inside_frame =
                    px >= x && px <= x + c.width && py >= y && py <= y + c.height;
                int want = kGround;
                // Right and bottom are tested first because the second pair overdraws the corners
                // it shares with the first. At 0 x 0 the single pixel lies on all four edges, so
                // state 1 leaves it 0, not 15.
                if (inside_frame && (right || bottom)) {
                    want = c.second;
                } else if (inside_frame && (left || top)) {
                    want = c.first;
                }
                EXPECT_EQ(getpixel(px, py), want) << "(" << px << ", " << py << ")";
            }
        }
        EXPECT_EQ(getcolor(), c.second);
    }
}

TEST_F(FramesTest, BoxDrawsOnlyTheOutline) {
    Paint({0, 0, 40, 40}, kGround);
    Box(5, 6, 7, 4, 12);
    // Columns 5 to 12 give two rows of 8; the sides add rows 7 to 9 only, as the corners are
    // already counted: 16 + 6 = 22.
    EXPECT_EQ(CountColor({5, 6, 12, 10}, 12), 2 * 8 + 2 * 3) << Dump({4, 5, 13, 11});
    EXPECT_EQ(CountColor({6, 7, 11, 9}, kGround), 6 * 3);
    // The same 22 over the whole painted area shows that nothing was drawn outside the outline.
    EXPECT_EQ(CountColor({0, 0, 40, 40}, 12), 22);
    EXPECT_EQ(getcolor(), 12);
}

TEST_F(FramesTest, WinFillsInclusiveAndZeroSizeIsOnePixel) {
    Paint({0, 0, 40, 40}, kGround);
    Win(10, 10, 0, 0, 9);
    EXPECT_EQ(getpixel(10, 10), 9);
    EXPECT_EQ(CountColor({0, 0, 40, 40}, 9), 1);
    Win(20, 20, 4, 2, 14);
    // Both ends are included: 4 by 2 fills 5 columns by 3 rows.
    EXPECT_EQ(CountColor({20, 20, 24, 22}, 14), 15);
    EXPECT_EQ(CountColor({0, 0, 40, 40}, 14), 15);
}

TEST_F(FramesTest, Win3DPanelShadowAndGaps) {
    Paint({0, 0, 639, 399}, kGround);
    const auto before = Snapshot();
    Win3D(175, 195, 290, 50, 4);
    // Here, unlike in Win, the size is the exact pixel count: 290 columns run from 175 to 464.
    EXPECT_EQ(CountColor({175, 195, 464, 244}, 4), 290 * 50);
    EXPECT_EQ(CountColor({185, 245, 475, 255}, 0), 291 * 11);
    // This strip shares the 11 x 11 corner at (465, 245) with the one above, so the two counts
    // must not be added up.
    EXPECT_EQ(CountColor({465, 205, 475, 255}, 0), 11 * 51);
    EXPECT_EQ(CountColor({465, 195, 475, 204}, kGround), 11 * 10);
    EXPECT_EQ(CountColor({175, 245, 184, 255}, kGround), 10 * 11);
    EXPECT_EQ(DiffOutside(before, Snapshot(), {{175, 195, 475, 255}}), "");
    // The fill is left solid black.
    bar(0, 0, 0, 0);
    // The pixel still held the ground colour, so 0 can only come from the fill Win3D left set. The
    // bar comes after the outside comparison, which it would otherwise upset.
    EXPECT_EQ(getpixel(0, 0), 0);
}

TEST_F(FramesTest, Win3DOneByOneHasASinglePanelPixel) {
    Paint({0, 0, 60, 60}, kGround);
    Win3D(20, 20, 1, 1, 10);
    EXPECT_EQ(CountColor({0, 0, 60, 60}, 10), 1);
    EXPECT_EQ(getpixel(20, 20), 10);
    // Shadows: (30, 21)-(31, 31) and (21, 30)-(31, 31), overlapping in 2 x 2.
    EXPECT_EQ(CountColor({0, 0, 60, 60}, 0), 22 + 22 - 4) << Dump({18, 18, 33, 33});
    EXPECT_EQ(getpixel(21, 20), kGround);
    EXPECT_EQ(getpixel(20, 21), kGround);
}

TEST_F(FramesTest, ShadowDrawsTextOverItsOneByOneBlackCopy) {
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 0);
    const char* text = "Ag#";
    const auto lit = TextPixels(text);
    Paint({0, 0, 100, 40}, kGround);
    Shadow(text, 10, 10, 14);
    for (int py = 5; py <= 25; ++py) {
        for (int px = 5; px <= 45; ++px) {
            int want = kGround;
            // The text is tested before its copy: where the two overlap, the text's colour wins.
            if (lit.count({px - 10, py - 10})) {
                want = 14;
            } else if (lit.count({px - 11, py - 11})) {
                want = 0;
            }
            EXPECT_EQ(getpixel(px, py), want) << "(" << px << ", " << py << ")";
        }
    }
    EXPECT_EQ(getcolor(), 14);
}

TEST_F(FramesTest, TextBoxFaceFrameAndText) {
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 0);
    const char* text = "Hello";
    const auto lit = TextPixels(text);
    Paint({0, 0, 200, 60}, kGround);
    const auto before = Snapshot();
    const int x = 20, y = 20, w = 60, h = 12;
    TextBox(x, y, w, h, text);
    // The face spans x to x + w and y to y + h, both ends included; the frame lies one pixel
    // outside it.
    for (int py = y - 1; py <= y + h + 1; ++py) {
        for (int px = x - 1; px <= x + w + 1; ++px) {
            int want = 7;
            if (py == y + h + 1 || px == x + w + 1) {
                want = 15;  // bottom and right, and the top-right / bottom-left corners
            } else if (py == y - 1 || px == x - 1) {
                want = 0;
            } else if (lit.count({px - x - 5, py - y - 3})) {
                want = 0;
            }
            EXPECT_EQ(getpixel(px, py), want) << "(" << px << ", " << py << ")";
        }
    }
    EXPECT_EQ(DiffOutside(before, Snapshot(), {{x - 1, y - 1, x + w + 1, y + h + 1}}), "");
}

TEST_F(FramesTest, TextBoxDoesNotClipALongText) {
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 0);
    const char* text = "a text far longer than its field";
    const auto lit = TextPixels(text);
    Paint({0, 0, 400, 60}, kGround);
    TextBox(20, 20, 40, 12, text);
    for (auto [dx, dy] : lit) {
        // The frame's right edge is at 20 + 40 + 1 = 61, so the pixels checked start at 63, clear
        // of it.
        if (25 + dx <= 62) continue;  // past the frame's right edge only
        EXPECT_EQ(getpixel(25 + dx, 23 + dy), 0) << "(" << 25 + dx << ", " << 23 + dy << ")";
    }
}

TEST_F(FramesTest, ClrbyLineWipesTheWorkAreaInOddThenEvenRows) {
    Paint({0, 0, 639, 479}, 5);
    const auto before = Snapshot();
    // The downward pass ends at 390 ms: odd rows black, even rows not yet.
    headless::watch(389);
    const uint32_t start = headless::now();
    ClrbyLine();
    EXPECT_EQ(headless::now() - start, 585u);
    EXPECT_EQ(CountColor({29, 45, 601, 434}, 0), 573 * 390);
    EXPECT_EQ(DiffOutside(before, Snapshot(), {{29, 45, 601, 434}}), "");

    const auto& mid = headless::picture_at(389);
    // Stops the test here, because the loop below indexes into the picture.
    ASSERT_FALSE(mid.empty());
    for (int y = 44; y <= 435; ++y) {
        SCOPED_TRACE(support::Case().With("row", y));
        // Rows 44 and 435 lie just outside the area and must keep colour 5, whatever their parity.
        const int want = (y >= 45 && y <= 434 && y % 2 == 1) ? 0 : 5;
        EXPECT_EQ(mid[static_cast<size_t>(y) * kScreenWidth + 29], want);
        EXPECT_EQ(mid[static_cast<size_t>(y) * kScreenWidth + 601], want);
    }
}
