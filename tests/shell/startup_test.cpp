// Start-up: the start screen's places and colours, and the graphics error path.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "case.h"
#include "design.h"
#include "files.h"
#include "graphics.h"
#include "headless.h"
#include "screen_test.h"
#include "shell.h"

namespace {

Rect Bounds(const std::set<Pixel>& pixels) {
    Rect b{9999, 9999, -1, -1};
    for (auto [x, y] : pixels) {
        b.left = std::min(b.left, x);
        b.top = std::min(b.top, y);
        b.right = std::max(b.right, x);
        b.bottom = std::max(b.bottom, y);
    }
    return b;
}

}  // namespace

using StartScreenTest = ScreenTest;

// A shadowed text: light green letters, and a black copy one pixel right and
// down wherever the letters do not cover it. The ground around is grey so
// the black shadow can be seen.
TEST_F(StartScreenTest, TextsAreLightGreenWithBlackShadowsInPlace) {
    ClearScreen(7);
    DrawStartScreen();
    struct Case {
        const char* what;
        Rect area;       // where the text may lie
        int left, top;   // where its text is drawn
        int min_bottom;  // its letters reach at least this row
    };
    const Case cases[] = {
        {"banner", {0, 0, 639, 40}, 20, 20, 26},
        {"home-page line", {120, 445, 390, 479}, 130, 450, 456},
        {"e-mail line", {420, 445, 639, 479}, 430, 450, 456},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(support::Case(c.what));
        const auto green = PixelsOf(c.area, 10);
        ASSERT_FALSE(green.empty());
        const Rect b = Bounds(green);
        // A stroked letter may start a pixel or two right of its cell.
        EXPECT_GE(b.left, c.left);
        EXPECT_LE(b.left, c.left + 2);
        EXPECT_EQ(b.top, c.top);
        EXPECT_GE(b.bottom, c.min_bottom);
        int shadows = 0;
        for (auto [x, y] : green) {
            if (green.count({x + 1, y + 1})) continue;
            EXPECT_EQ(getpixel(x + 1, y + 1), 0) << "no shadow under (" << x << ", " << y << ")";
            ++shadows;
        }
        EXPECT_GT(shadows, 0);
    }
    // The banner is 30 characters of the 8 x 8 font: its letters stay left of x 260.
    EXPECT_LT(Bounds(PixelsOf({0, 0, 639, 40}, 10)).right, 20 + 30 * 8);
}

TEST_F(StartScreenTest, IconsSitBesideTheirLines) {
    ClearScreen(2);
    DrawStartScreen();
    struct Case {
        int x, y, color;
    };
    const Case cases[] = {
        {102, 450, 15}, {100, 450, 2}, {117, 464, 2}, {107, 464, 0},   // web, row 0 and 14
        {400, 452, 15}, {415, 452, 2}, {401, 453, 9}, {403, 453, 12},  // mail, top rows
        {414, 453, 7},  {415, 453, 0}, {400, 461, 2}, {415, 461, 0},   // mail, edges
    };
    for (const Case& c : cases)
        EXPECT_EQ(getpixel(c.x, c.y), c.color) << "(" << c.x << ", " << c.y << ")";
}

TEST(GraphicsError, PrintsTheLineAndExitsWithOne) {
    const std::string path = ::testing::TempDir() + "zentrello_gdrv_stdout.txt";
    headless::reset();
    headless::set_open_result(grNotDetected);
    registerbgidriver(&EGAVGA_driver);
    // The headless backend has no text console, so the key wait must not
    // block.
    EXPECT_EXIT(
        {
            // Binary, so that the bytes are the program's on every system.
            if (!std::freopen(path.c_str(), "wb", stdout)) std::_Exit(99);
            GDrv();
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(support::ReadFile(path), "Graphics error: Graphics hardware not detected\n");
    headless::reset();
}

// The start screen in words: its five lines, the design screen's two among
// them, heard as one message in the screen's order (the two lines at the
// bottom, the banner, which names it, then the design screen's heading and
// legend) once the program waits for a key.
TEST_F(StartScreenTest, SaysItsLinesAsOneMessageInTheScreensOrder) {
    headless::press(27);  // Esc leaves the design screen
    DrawStartScreen();
    ScrDesign();
    std::vector<std::string> said;
    for (const std::string& line : headless::words())
        if (line.rfind("say", 0) == 0) said.push_back(line);
    const std::vector<std::string> want = {
        "say \"www.zentrello.example. hello@zentrello.example. Zentrello v1.01 for Pascal & C. "
        "Main Menu Design. <Arrow Keys> Move Option, <Spacebar> Change, <Alt>+<N> Proceed "
        "Next\"",
    };
    EXPECT_EQ(said, want);
}
