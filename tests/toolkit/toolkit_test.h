// Helpers shared by the toolkit's screen tests.
#pragma once

#include <set>
#include <utility>

#include "graphics.h"
#include "screen_test.h"

namespace toolkit_test {

using Offsets = std::set<std::pair<int, int>>;  // (dx, dy) from the text's corner

// Fills a rectangle (inclusive) with one colour, leaving a solid fill set.
inline void Paint(const Rect& r, int color) {
    setfillstyle(SOLID_FILL, color);
    bar(r.left, r.top, r.right, r.bottom);
}

// The pixels that outtextxy sets for `text` in the current style, found by
// drawing it in the scratch strip at the bottom of the screen (rows 400-479),
// which is left black. Tests that use it draw nothing there themselves, so
// they stay right whatever the fonts' glyphs look like.
inline Offsets TextPixels(const char* text) {
    const Rect strip{0, 400, 639, 479};
    const int saved = getcolor();
    Paint(strip, 0);
    setcolor(15);
    outtextxy(strip.left, strip.top, text);
    Offsets lit;
    for (int y = strip.top; y <= strip.bottom; ++y)
        for (int x = strip.left; x <= strip.right; ++x)
            if (getpixel(x, y) == 15) lit.insert({x - strip.left, y - strip.top});
    Paint(strip, 0);
    setcolor(saved);
    return lit;
}

}  // namespace toolkit_test
