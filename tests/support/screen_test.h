// Screen tests on the headless backend: a fresh surface and script for each
// test, and pictures left behind when a test fails: the surface as it was
// left, and for the first comparison that found a difference, the expected
// and the actual picture and a picture of the difference.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "graphics.h"
#include "headless.h"

// Registers the driver and fonts and starts graphics on a blank screen.
class ScreenTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
};

// Writes the surface to <picture dir>/<suite>.<test><suffix>.png and returns
// the path.
std::string SavePicture(const std::string& suffix = "");

// A copy of the whole surface, to compare with later.
headless::Picture Snapshot();

// Every pixel that differs between the expected and the actual picture,
// outside the rectangles listed in `except` (left, top, right, bottom,
// inclusive), as "(x, y) a->b" lines, at most `limit` of them; empty when
// none differs. The first pair that differs in a test is kept for the
// pictures of a failure.
struct Rect {
    int left, top, right, bottom;
};
std::string DiffOutside(const headless::Picture& expected, const headless::Picture& actual,
                        const std::vector<Rect>& except = {}, int limit = 10);

// Pixels of `color` inside the rectangle (inclusive) of the current surface.
int CountColor(const Rect& rect, int color);

// Where in a rectangle (inclusive) the surface, or a picture, has `color`.
using Pixel = std::pair<int, int>;  // (x, y)
std::set<Pixel> PixelsOf(const Rect& rect, int color);
std::set<Pixel> PixelsOf(const headless::Picture& picture, const Rect& rect, int color);

// Fills the whole screen with one colour, leaving a solid fill set.
void ClearScreen(int color = 0);

// Scripts `keys` (getch codes: a byte, or kKeyExtended + scan) in order, each
// waiting from the moment it is scripted.
void PressKeys(const std::vector<int>& keys);

// Pixels of `picture` (or the surface) in a rectangle, row by row, as hex
// digits: handy in failure messages.
std::string Dump(const Rect& rect);
