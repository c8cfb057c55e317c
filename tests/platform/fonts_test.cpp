// The fonts as drawn: metrics per text style, bitmap glyph rows, ground left
// alone, clipping, widths, composed letters, box drawing and blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "case.h"
#include "graphics.h"
#include "screen_test.h"

using FontsTest = ScreenTest;

namespace {

struct Style {
    int font, size;
};
std::string Name(Style s) {
    return "settextstyle(" + std::to_string(s.font) + ", 0, " + std::to_string(s.size) + ")";
}

// The lit pixels (those not of `ground`) inside a rectangle.
struct Ink {
    int count = 0, left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
};
Ink InkIn(const Rect& r, int ground = 0) {
    Ink ink;
    for (int y = std::max(r.top, 0); y <= std::min(r.bottom, kScreenHeight - 1); ++y)
        for (int x = std::max(r.left, 0); x <= std::min(r.right, kScreenWidth - 1); ++x) {
            if (getpixel(x, y) == ground) continue;
            ++ink.count;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    return ink;
}

// The pixels lit by drawing `text` at (x, y) on a clear screen.
std::vector<bool> LitMask(Style s, int x, int y, const std::string& text) {
    ClearScreen();
    settextstyle(s.font, HORIZ_DIR, s.size);
    setcolor(15);
    outtextxy(x, y, text.c_str());
    std::vector<bool> lit(kScreenWidth * kScreenHeight);
    for (int py = 0; py < kScreenHeight; ++py)
        for (int px = 0; px < kScreenWidth; ++px) lit[py * kScreenWidth + px] = getpixel(px, py);
    return lit;
}

const Style kAllStyles[] = {{0, 0}, {2, 0}, {2, 4}, {2, 2}, {4, 0}, {4, 5}};

}  // namespace

// Rows, relative to the y given to outtextxy, of the top and bottom of "H"
// and of the bottom of "g" and "p": capital height and descender per style.
TEST_F(FontsTest, CapitalHeightAndDescenderPerStyle) {
    struct Case {
        Style style;
        int cap_bottom;      // last row of "H"; the baseline
        int descent_bottom;  // last row of "g" and of "p"
        int height;          // textheight
    };
    const Case cases[] = {
        {{0, 0}, 6, 7, 8}, {{2, 0}, 7, 9, 9},    {{2, 4}, 7, 9, 9},
        {{2, 2}, 5, 6, 6}, {{4, 0}, 25, 32, 32}, {{4, 5}, 33, 43, 43},
    };
    const int x = 100, y = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(Name(c.style));
        for (const char* letter : {"H", "g", "p"}) {
            ClearScreen();
            settextstyle(c.style.font, HORIZ_DIR, c.style.size);
            setcolor(15);
            outtextxy(x, y, letter);
            const Ink ink = InkIn({x - 5, y - 20, x + 60, y + 80});
            SCOPED_TRACE(letter);
            ASSERT_GT(ink.count, 0);
            if (letter[0] == 'H') {
                EXPECT_EQ(ink.top, y);
                EXPECT_EQ(ink.bottom, y + c.cap_bottom);
            } else {
                EXPECT_EQ(ink.bottom, y + c.descent_bottom);
            }
        }
        EXPECT_EQ(textheight("H"), c.height);
    }
}

TEST_F(FontsTest, BitmapGlyphsHaveTheirRowsAndAdvanceEightPixels) {
    struct Case {
        unsigned char code;
        const char* rows[8];
    };
    const Case cases[] = {
        {219,
         {"XXXXXXXX", "XXXXXXXX", "XXXXXXXX", "XXXXXXXX", "XXXXXXXX", "XXXXXXXX", "XXXXXXXX",
          "XXXXXXXX"}},
        {16,
         {"X.......", "XXX.....", "XXXXX...", "XXXXXXX.", "XXXXX...", "XXX.....", "X.......",
          "........"}},
        {30,
         {"........", "...XX...", "..XXXX..", ".XXXXXX.", "XXXXXXXX", "XXXXXXXX", "........",
          "........"}},
        {31,
         {"........", "XXXXXXXX", "XXXXXXXX", ".XXXXXX.", "..XXXX..", "...XX...", "........",
          "........"}},
        {'A',
         {"..XX....", ".XXXX...", "XX..XX..", "XX..XX..", "XXXXXX..", "XX..XX..", "XX..XX..",
          "........"}},
    };
    std::string text;
    for (const Case& c : cases) text += static_cast<char>(c.code);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 0);
    setcolor(14);
    const int x0 = 200, y0 = 50;
    outtextxy(x0, y0, text.c_str());
    EXPECT_EQ(textwidth(text.c_str()), 8 * static_cast<int>(text.size()));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const int x = x0 + 8 * static_cast<int>(i);
        SCOPED_TRACE(support::Case()
                         .With("code", int(cases[i].code))
                         .With("x", x)
                         .Below(Dump({x, y0, x + 7, y0 + 7})));
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 8; ++col)
                EXPECT_EQ(getpixel(x + col, y0 + row), cases[i].rows[row][col] == 'X' ? 14 : 0)
                    << "row " << row << " col " << col;
    }
    EXPECT_EQ(CountColor({x0, y0, x0 + 7, y0 + 7}, 14), 64);
    EXPECT_EQ(CountColor({x0 - 8, y0 - 8, x0 + 48, y0 + 16}, 14),
              CountColor({x0, y0, x0 + 39, y0 + 7}, 14));
}

// Text sets its letter pixels in the drawing colour and nothing else: the
// same pixels on any ground, the ground between letters kept.
TEST_F(FontsTest, OnlyLetterPixelsAreSet) {
    const std::string text = "Wg ji\x82 \xdb";
    for (Style s : kAllStyles) {
        SCOPED_TRACE(Name(s));
        const std::vector<bool> lit = LitMask(s, 40, 200, text);
        ClearScreen(3);
        setcolor(12);
        outtextxy(40, 200, text.c_str());
        int wrong = 0, letters = 0;
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x) {
                const int want = lit[y * kScreenWidth + x] ? 12 : 3;
                letters += want == 12;
                wrong += getpixel(x, y) != want;
            }
        EXPECT_GT(letters, 0);
        EXPECT_EQ(wrong, 0);
    }
}

// Text cut by an edge of the screen shows exactly the part of it that lies
// on the screen.
TEST_F(FontsTest, TextIsClippedAtTheScreenEdges) {
    const std::string text = "Wyg\xdb\xc5";
    for (Style s : kAllStyles) {
        settextstyle(s.font, HORIZ_DIR, s.size);
        const int w = textwidth(text.c_str()), h = textheight(text.c_str());
        const int ref_x = 300, ref_y = 200;
        const std::vector<bool> whole = LitMask(s, ref_x, ref_y, text);
        struct Place {
            int x, y;
        };
        const Place places[] = {{-w / 2, -h / 2}, {kScreenWidth - w / 2, kScreenHeight - h / 2}};
        for (Place p : places) {
            SCOPED_TRACE(support::Case().With("style", Name(s)).With("x", p.x).With("y", p.y));
            const std::vector<bool> cut = LitMask(s, p.x, p.y, text);
            int wrong = 0, shown = 0;
            for (int y = 0; y < kScreenHeight; ++y)
                for (int x = 0; x < kScreenWidth; ++x) {
                    const int rx = x - p.x + ref_x, ry = y - p.y + ref_y;
                    const bool want = rx >= 0 && rx < kScreenWidth && ry >= 0 &&
                                      ry < kScreenHeight && whole[ry * kScreenWidth + rx];
                    shown += want;
                    wrong += cut[y * kScreenWidth + x] != want;
                }
            EXPECT_GT(shown, 0);
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST_F(FontsTest, GothicHeadingSitsCentredOverTheMainPanel) {
    settextstyle(GOTHIC_FONT, HORIZ_DIR, 0);
    setcolor(15);
    outtextxy(195, 10, "Main Menu Design");
    const Ink ink = InkIn({0, 0, kScreenWidth - 1, 60});
    SCOPED_TRACE(support::Case().With("ink left", ink.left).With("ink right", ink.right));
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 305.0, 3.0);
    EXPECT_NEAR(textwidth("Main Menu Design"), 220, 4);
}

// Small lower case advances 5 to 6 pixels a letter at design scale, about
// two thirds of that at size 2.
TEST_F(FontsTest, SmallLowerCaseAdvance) {
    const char* alphabet = "abcdefghijklmnopqrstuvwxyz";
    struct Case {
        int size;
        double low, high;  // mean advance in pixels
    };
    for (const Case& c : {Case{0, 5.0, 6.0}, Case{4, 5.0, 6.0}, Case{2, 3.3, 4.0}}) {
        SCOPED_TRACE(Name({SMALL_FONT, c.size}));
        settextstyle(SMALL_FONT, HORIZ_DIR, c.size);
        const double mean = textwidth(alphabet) / 26.0;
        EXPECT_GE(mean, c.low);
        EXPECT_LE(mean, c.high);
    }
}

// What textwidth reports is where the drawn text ends, and widths add up.
TEST_F(FontsTest, TextwidthMatchesWhatIsDrawn) {
    const char* texts[] = {"Main Menu Design", "Title", "mmm", "www.example.org"};
    for (Style s : kAllStyles) {
        for (const char* t : texts) {
            SCOPED_TRACE(support::Case().With("style", Name(s)).With("text", t));
            LitMask(s, 20, 100, t);
            const int w = textwidth(t);
            const Ink ink = InkIn({0, 50, kScreenWidth - 1, 200});
            EXPECT_GE(ink.left, 20);
            EXPECT_LE(ink.right, 20 + w);
            EXPECT_GE(ink.right, 20 + w - std::max(4, w / 16));
            const std::string head(t, 3), tail(t + 3);
            EXPECT_NEAR(textwidth(head.c_str()) + textwidth(tail.c_str()), w, 1);
        }
    }
}

// Codes without a drawing of their own in the stroked fonts: 0-31 and 255
// draw nothing and advance like a blank; the rest of 32-254 all draw.
TEST_F(FontsTest, StrokedFontsCoverCodes32To254) {
    for (Style s : {Style{2, 0}, Style{4, 0}}) {
        SCOPED_TRACE(Name(s));
        settextstyle(s.font, HORIZ_DIR, s.size);
        for (int code : {1, 16, 31, 255}) {
            const char text[] = {static_cast<char>(code), 0};
            SCOPED_TRACE(code);
            EXPECT_EQ(textwidth(text), textwidth(" "));
            EXPECT_EQ(LitMask(s, 100, 100, text), LitMask(s, 100, 100, ""));
        }
        for (int code = 33; code <= 254; ++code) {
            const char text[] = {static_cast<char>(code), 0};
            ClearScreen();
            settextstyle(s.font, HORIZ_DIR, s.size);
            const int w = textwidth(text);
            outtextxy(100, 100, text);
            const Ink ink = InkIn({50, 50, 200, 200});
            SCOPED_TRACE(support::Case().With("code", code));
            EXPECT_GT(w, 0);
            EXPECT_GT(ink.count, 0);
            EXPECT_GE(ink.left, 100 - 2);
            EXPECT_LE(ink.right, 100 + w + 2);
        }
    }
}

// A composed letter holds its base letter unchanged plus an accent: above
// the letter for the acute and tilde, below the baseline for the cedilla.
TEST_F(FontsTest, AccentedLettersDrawBaseAndAccent) {
    struct Case {
        unsigned char code;
        char base;
        bool below;  // the accent hangs below the letter
    };
    const Case cases[] = {
        {130, 'e', false}, {164, 'n', false}, {135, 'c', true}, {154, 'U', false}};
    for (Style s : {Style{2, 0}, Style{4, 0}, Style{4, 5}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(support::Case().With("style", Name(s)).With("code", int(c.code)));
            const std::vector<bool> base = LitMask(s, 100, 100, std::string(1, c.base));
            const Ink base_ink = InkIn({0, 0, kScreenWidth - 1, kScreenHeight - 1});
            const std::vector<bool> whole =
                LitMask(s, 100, 100, std::string(1, static_cast<char>(c.code)));
            int missing = 0;
            for (size_t i = 0; i < base.size(); ++i) missing += base[i] && !whole[i];
            EXPECT_EQ(missing, 0);
            const Ink accent = c.below ? InkIn({0, base_ink.bottom + 1, kScreenWidth - 1, 479})
                                       : InkIn({0, 0, kScreenWidth - 1, base_ink.top - 1});
            EXPECT_GT(accent.count, 0);
            EXPECT_GE(accent.left, base_ink.left - 2);
            EXPECT_LE(accent.right, base_ink.right + 2);
        }
    }
}

// Box drawing and blocks fill their cell so that neighbours join: a row of
// horizontals is one unbroken line, a column of verticals set one text
// height apart is one unbroken line, a full block is solid.
TEST_F(FontsTest, BoxDrawingJoinsAndBlocksFillTheCell) {
    for (Style s : {Style{2, 0}, Style{2, 2}, Style{4, 0}, Style{4, 5}}) {
        SCOPED_TRACE(Name(s));
        LitMask(s, 100, 100, "\xc4\xc4\xc4\xc4");
        const int w = textwidth("\xc4\xc4\xc4\xc4"), h = textheight("\xc4");
        const Ink line = InkIn({0, 0, kScreenWidth - 1, kScreenHeight - 1});
        EXPECT_EQ(line.top, line.bottom);
        EXPECT_EQ(line.left, 100);
        EXPECT_EQ(line.right, 100 + w);
        EXPECT_EQ(line.count, w + 1);

        ClearScreen();
        for (int i = 0; i < 3; ++i) outtextxy(100, 100 + i * h, "\xb3");
        const Ink column = InkIn({0, 0, kScreenWidth - 1, kScreenHeight - 1});
        EXPECT_EQ(column.left, column.right);
        EXPECT_EQ(column.top, 100);
        EXPECT_EQ(column.bottom, 100 + 3 * h);
        EXPECT_EQ(column.count, 3 * h + 1);

        LitMask(s, 100, 100, "\xdb");
        const int bw = textwidth("\xdb");
        EXPECT_EQ(CountColor({100, 100, 100 + bw, 100 + h}, 15), (bw + 1) * (h + 1));
        EXPECT_EQ(InkIn({0, 0, kScreenWidth - 1, kScreenHeight - 1}).count, (bw + 1) * (h + 1));
    }
}
