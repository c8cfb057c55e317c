// Screen tests on the headless backend: a fresh surface and script for each
// test, and a picture of the surface left behind when a test fails.
#pragma once

#include <gtest/gtest.h>

#include <string>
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

// Every pixel that differs between two pictures, outside the rectangles
// listed in `except` (left, top, right, bottom, inclusive), as "(x, y) a->b"
// lines, at most `limit` of them; empty when none differs.
struct Rect {
    int left, top, right, bottom;
};
std::string DiffOutside(const headless::Picture& before, const headless::Picture& after,
                        const std::vector<Rect>& except = {}, int limit = 10);

// Pixels of `color` inside the rectangle (inclusive) of the current surface.
int CountColor(const Rect& rect, int color);

// Pixels of `picture` (or the surface) in a rectangle, row by row, as hex
// digits: handy in failure messages.
std::string Dump(const Rect& rect);
