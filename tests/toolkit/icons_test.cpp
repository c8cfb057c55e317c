// The two pixel-map pictures against their tables, transparency and clipping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case.h"
#include "graphics.h"
#include "screen_test.h"
#include "toolkit.h"
#include "toolkit_test.h"

using toolkit_test::Paint;

using IconsTest = ScreenTest;

namespace {

// The pictures as drawn, one character a pixel: a hexadecimal colour index,
// or a point where the screen shows through.
const std::vector<std::string> kWeb = {
    "..F....F..........", "..FF.FFF0.........", "...FF.0FFF......F.", "..F.FF.F00FF.FFF.0",
    "..F0.FFFFF.FFF000.", "FFFF.FF0F0F.0F0...", ".0FFFF0F.FFFFF0...", "..F00FF.F.F00FFFF.",
    "..FFFFFFFFF0..F000", "..FF000F00FF.F.0..", "FFF0FFFFF..F0F0...", ".000.0F00FFFF.0...",
    "......F0..00F0....", "......F0.....F....", ".......0......0...",
};
const std::vector<std::string> kMail = {
    "FFFFFFFFFFFFFFF.", "F99CC99CC99CC970", "FCFFFFFFFFFFF970", "FCFFFFFFFFFFFC70",
    "F9FFFFFFFFFFFC70", "F9FFFFFFFFFFF970", "FCFFFFFFFFFFF970", "FC99CC99CC99CC70",
    "7777777777777770", ".000000000000000",
};

// A ground in which no two neighbours share a colour, so that any pixel
// drawn where the picture is transparent shows.
int Ground(int x, int y) {
    return (x + 2 * y) % 16;
}

void PaintGround() {
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) putpixel(x, y, Ground(x, y));
}

// Every pixel the picture covers at (x, y), within the screen.
void ExpectPicture(const std::vector<std::string>& rows, int x, int y) {
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        for (int c = 0; c < static_cast<int>(rows[r].size()); ++c) {
            const int px = x + c, py = y + r;
            if (px < 0 || py < 0 || px >= kScreenWidth || py >= kScreenHeight) continue;
            const char ch = rows[r][c];
            const int want =
                ch == '.' ? Ground(px, py) : std::stoi(std::string(1, ch), nullptr, 16);
            EXPECT_EQ(getpixel(px, py), want) << "row " << r << " column " << c;
        }
    }
}

struct IconCase {
    const char* name;
    void (*draw)(int, int);
    const std::vector<std::string>* rows;
    int x, y;
};

}  // namespace

TEST_F(IconsTest, PicturesMatchTheirTablesAndTouchNothingElse) {
    const IconCase cases[] = {
        {"web", WebICO, &kWeb, 100, 450}, {"mail", MailICO, &kMail, 400, 452},
        {"web", WebICO, &kWeb, 630, 470}, {"mail", MailICO, &kMail, -5, -3},
        {"web", WebICO, &kWeb, -17, 0},   {"mail", MailICO, &kMail, 639, 479},
        {"web", WebICO, &kWeb, 640, 100},
    };
    for (const IconCase& c : cases) {
        SCOPED_TRACE(support::Case(c.name).With("x", c.x).With("y", c.y));
        PaintGround();
        const auto before = Snapshot();
        const int color = getcolor();
        c.draw(c.x, c.y);
        ExpectPicture(*c.rows, c.x, c.y);
        const int w = static_cast<int>((*c.rows)[0].size()), h = static_cast<int>(c.rows->size());
        EXPECT_EQ(DiffOutside(before, Snapshot(), {{c.x, c.y, c.x + w - 1, c.y + h - 1}}), "");
        EXPECT_EQ(getcolor(), color);
        // A second drawing changes nothing.
        const auto once = Snapshot();
        c.draw(c.x, c.y);
        EXPECT_EQ(DiffOutside(once, Snapshot()), "");
    }
}

TEST_F(IconsTest, OnBlackTheWebPictureShowsOnlyItsWhite) {
    WebICO(100, 450);
    EXPECT_EQ(CountColor({100, 450, 117, 464}, 15), 94);
    EXPECT_EQ(CountColor({100, 450, 117, 464}, 0), 18 * 15 - 94);
    Paint({90, 440, 130, 470}, 6);
    WebICO(100, 450);
    EXPECT_EQ(CountColor({100, 450, 117, 464}, 15), 94);
    EXPECT_EQ(CountColor({100, 450, 117, 464}, 0), 47);
    EXPECT_EQ(CountColor({100, 450, 117, 464}, 6), 129);
}

TEST_F(IconsTest, MailPictureColourCounts) {
    Paint({390, 440, 430, 470}, 6);
    MailICO(400, 452);
    const Rect r{400, 452, 415, 461};
    EXPECT_EQ(CountColor(r, 6), 2);  // the top-right and bottom-left corners
    EXPECT_EQ(getpixel(415, 452), 6);
    EXPECT_EQ(getpixel(400, 461), 6);
    EXPECT_EQ(CountColor(r, 7), 22);
    EXPECT_EQ(CountColor(r, 0), 23);
}
