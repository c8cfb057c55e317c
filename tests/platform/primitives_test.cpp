// Drawing primitives of the core: lines, bars, pixels, clipping, saved images.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "case.h"
#include "graphics.h"
#include "screen_test.h"

using PrimitivesTest = ScreenTest;

// Nothing is drawn here before the checks, so they see the screen and drawing colour just as the
// fixture hands them over.
TEST_F(PrimitivesTest, InitgraphLeavesBlackScreenAndDefaults) {
    EXPECT_EQ(CountColor({0, 0, 639, 479}, 0), 640 * 480);
    EXPECT_EQ(getcolor(), 15);
}

// `lit` must name each pixel once: its size is also compared with the number of pixels drawn, so a
// duplicate would fail the case.
struct LineCase {
    int x1, y1, x2, y2;
    std::vector<std::pair<int, int>> lit;  // every pixel the line must set
};

TEST_F(PrimitivesTest, LinesDrawBothEndsAndNothingElse) {
    const LineCase cases[] = {
        {5, 5, 5, 5, {{5, 5}}},
        {2, 3, 6, 3, {{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}}},
        {6, 3, 2, 3, {{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}}},
        {4, 1, 4, 4, {{4, 1}, {4, 2}, {4, 3}, {4, 4}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {3, 0, 0, 3, {{3, 0}, {2, 1}, {1, 2}, {0, 3}}},
    };
    for (const LineCase& c : cases) {
        // Erases the previous case's line, which would otherwise be counted with this one; a new
        // case must stay within 0..20 both ways.
        setfillstyle(SOLID_FILL, 0);
        bar(0, 0, 20, 20);
        setcolor(12);
        line(c.x1, c.y1, c.x2, c.y2);
        SCOPED_TRACE(support::Case()
                         .With("x1", c.x1)
                         .With("y1", c.y1)
                         .With("x2", c.x2)
                         .With("y2", c.y2)
                         .Below(Dump({0, 0, 8, 6})));
        for (auto [x, y] : c.lit) EXPECT_EQ(getpixel(x, y), 12) << "(" << x << ", " << y << ")";
        // With each listed pixel lit, an equal count means that no other pixel in the square was
        // set.
        EXPECT_EQ(CountColor({0, 0, 20, 20}, 12), static_cast<int>(c.lit.size()));
    }
}

TEST_F(PrimitivesTest, DrawingOutsideTheSurfaceIsClipped) {
    setfillstyle(SOLID_FILL, 9);
    // Clipping leaves columns 0..2 and rows 0..1, 3 x 2 = 6 pixels; the next bar keeps 3 x 3 = 9
    // in the opposite corner.
    bar(-10, -10, 2, 1);
    bar(637, 477, 700, 500);
    setcolor(14);
    line(-5, 240, 3, 240);
    putpixel(-1, 0, 4);
    // Nothing else here uses colour 4, so one such pixel anywhere on the screen would betray a
    // write that wrapped.
    putpixel(640, 479, 4);
    EXPECT_EQ(CountColor({0, 0, 2, 1}, 9), 6);
    EXPECT_EQ(CountColor({637, 477, 639, 479}, 9), 9);
    EXPECT_EQ(CountColor({0, 240, 3, 240}, 14), 4);
    EXPECT_EQ(CountColor({0, 0, 639, 479}, 4), 0);
    EXPECT_EQ(getpixel(-1, 0), 0);
    // Reading past the right edge must not run on into the next row: (0, 1) holds 9 from the first
    // bar.
    EXPECT_EQ(getpixel(640, 0), 0);
}

TEST_F(PrimitivesTest, BarFillsBothCornersInclusive) {
    setfillstyle(SOLID_FILL, 5);
    bar(10, 20, 14, 22);
    // The counted area is one pixel wider on every side, so a bar too large by one fails as well.
    EXPECT_EQ(CountColor({9, 19, 15, 23}, 5), 5 * 3);
    EXPECT_EQ(getpixel(10, 20), 5);
    EXPECT_EQ(getpixel(14, 22), 5);
}

TEST_F(PrimitivesTest, GetimagePutimageRoundTripIsExact) {
    // Neighbours differ by 7 across and 3 down, modulo 16, so an image put back one pixel off
    // shows: (100, 100) is 8, (101, 100) is 15.
    for (int y = 100; y < 160; ++y)
        for (int x = 100; x < 160; ++x) putpixel(x, y, (x * 7 + y * 3) & 15);
    const auto before = Snapshot();
    // Both corners are included, so 99..144 is 46 pixels each way; row and column 99 lie outside
    // the pattern and are saved black.
    const unsigned size = imagesize(99, 99, 144, 144);
    EXPECT_GE(size, 46u * 46u);
    std::vector<unsigned char> saved(size);
    getimage(99, 99, 144, 144, saved.data());
    setfillstyle(SOLID_FILL, 14);
    bar(90, 90, 150, 150);
    putimage(99, 99, saved.data(), COPY_PUT);
    // Outside the saved rectangle the yellow bar stays; inside, the old pixels are back.
    EXPECT_EQ(DiffOutside(before, Snapshot(), {{90, 90, 150, 150}}), "");
    for (int y = 99; y <= 144; ++y)
        for (int x = 99; x <= 144; ++x) ASSERT_EQ(getpixel(x, y), before[y * 640 + x]);
}

TEST_F(PrimitivesTest, ImageTooLargeForSixteenBitsIsSavedEmpty) {
    EXPECT_EQ(imagesize(0, 0, 639, 479), 0xFFFFu);
    // The buffer is far smaller than the 307200 pixels, and its filler makes sure that an empty
    // image comes from getimage, not from zeroed memory.
    std::vector<unsigned char> saved(0xFFFF, 0xAB);
    getimage(0, 0, 639, 479, saved.data());
    ClearScreen(3);
    putimage(0, 0, saved.data(), COPY_PUT);
    EXPECT_EQ(CountColor({0, 0, 639, 479}, 3), 640 * 480);
}

TEST(GraphicsStartup, ErrorTextsAndFailurePaths) {
    EXPECT_STREQ(grapherrormsg(-2), "Graphics hardware not detected");
    EXPECT_STREQ(grapherrormsg(-3), "Device driver file not found (EGAVGA.BGI)");
    EXPECT_STREQ(grapherrormsg(-4), "Invalid device driver file (EGAVGA.BGI)");
    EXPECT_STREQ(grapherrormsg(-5), "Not enough memory to load driver");
    EXPECT_STREQ(grapherrormsg(-18), "Invalid File Version Number");

    headless::reset();
    // The failure has to be set up before initgraph, which tries to open the screen.
    headless::set_open_result(grNotDetected);
    registerbgidriver(&EGAVGA_driver);
    int driver = DETECT, mode;
    initgraph(&driver, &mode, "");
    EXPECT_EQ(graphresult(), grNotDetected);
    EXPECT_EQ(graphresult(), grOk) << "graphresult resets after reading";
    EXPECT_FALSE(headless::is_open());
}
