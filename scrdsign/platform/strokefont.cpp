// The drawn sizes of the Small and Gothic stroked fonts and their drawing.
// The glyph tables come from the build (tools/hershey_fonts.cpp).
//
// Font units map to pixels piecewise in y: above the baseline the 21 units
// of a capital become cap_px, below it the 7 units of a descender become
// descent_px, so both heights come out exact at design scale. Across, one
// rational scale per font. All of it is integer arithmetic, rounded to the
// nearest pixel, so a point lands on the same pixel wherever it is drawn.
#include <algorithm>

#include "core.h"
#include "fonts.h"

// Small: 7 px capitals, 2 px descenders, a third of a pixel a unit across
// (lower case advances 5 to 6 px).
const StrokeFont kSmallStrokeFont = {kSmallGlyphs, kSmallPoints, 7, 2, 1, 3};
// Gothic: 25 px capitals, 7 px descenders; 39/50 of a pixel a unit across
// makes "Main Menu Design" 220 px wide, centred over 60..550 from x 195.
const StrokeFont kGothicStrokeFont = {kGothicGlyphs, kGothicPoints, 25, 7, 39, 50};

namespace {

constexpr int kBaselineUnits = 9;  // y of the baseline in font units
constexpr int kCapUnits = 21;      // capital height in font units
constexpr int kDescentUnits = 7;   // descender depth in font units

// n / d rounded to the nearest integer, halves upwards; d > 0.
int round_div(long n, long d) {
    const long twice = 2 * n + d;
    const long q = twice / (2 * d);
    return static_cast<int>((twice % (2 * d) < 0) ? q - 1 : q);
}

// Pixel row below the text's top for font-unit y.
int row_of(const StrokeFont& f, int yu, int num, int den) {
    const long d = static_cast<long>(den) * kCapUnits * kDescentUnits;
    long n;
    if (yu < kBaselineUnits) {
        n = static_cast<long>(f.cap_px) * num * kDescentUnits * (kCapUnits + yu - kBaselineUnits);
    } else {
        n = static_cast<long>(f.cap_px) * num * kCapUnits * kDescentUnits +
            static_cast<long>(f.descent_px) * num * kCapUnits * (yu - kBaselineUnits);
    }
    return round_div(n, d);
}

// Pixel column right of the text's start for a font-unit x measured from it.
int column_of(const StrokeFont& f, long xu, int num, int den) {
    return round_div(xu * f.x_num * num, static_cast<long>(f.x_den) * den);
}

int advance_units(const StrokeGlyph& g) {
    return g.right - g.left;
}

}  // namespace

void stroke_draw_text(const StrokeFont& font, int x, int y, const char* text, int num, int den) {
    long pen = 0;  // font units from x to the current glyph's left bound
    for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        const StrokeGlyph& g = font.glyphs[*p];
        const StrokePoint* pts = font.points + g.first;
        bool down = false;
        int px = 0, py = 0;
        for (int i = 0; i < g.count; ++i) {
            if (pts[i].x == kPenUp) {
                down = false;
                continue;
            }
            if (pts[i].x == kFill && i + 2 < g.count) {
                const int x1 = x + column_of(font, pen + pts[i + 1].x - g.left, num, den);
                const int y1 = y + row_of(font, pts[i + 1].y, num, den);
                const int x2 = x + column_of(font, pen + pts[i + 2].x - g.left, num, den);
                const int y2 = y + row_of(font, pts[i + 2].y, num, den);
                for (int row = std::min(y1, y2); row <= std::max(y1, y2); ++row)
                    line(x1, row, x2, row);
                i += 2;
                down = false;
                continue;
            }
            const int nx = x + column_of(font, pen + pts[i].x - g.left, num, den);
            const int ny = y + row_of(font, pts[i].y, num, den);
            if (down) line(px, py, nx, ny);
            px = nx;
            py = ny;
            down = true;
        }
        pen += advance_units(g);
    }
}

int stroke_text_width(const StrokeFont& font, const char* text, int num, int den) {
    long units = 0;
    for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        units += advance_units(font.glyphs[*p]);
    return column_of(font, units, num, den);
}

int stroke_text_height(const StrokeFont& font, int num, int den) {
    return row_of(font, kBaselineUnits + kDescentUnits, num, den);
}
