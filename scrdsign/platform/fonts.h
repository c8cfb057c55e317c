// The fonts compiled into the program: the 8 x 8 bitmap font and the two
// stroked fonts. Private to the platform core; text.cpp draws with them.
#pragma once

#include <cstdint>

// Code page 437 glyphs, 8 rows of 8 pixels each; bit 7 of a row byte is the
// leftmost pixel. Every code 0-255 has its glyph.
extern const uint8_t kFont8x8[256][8];

// A stroked font. Glyphs are pen moves in font units, y growing downwards,
// with the baseline at y = 9, capitals from y = -12 and descenders down to
// y = 16. The glyph and point tables are generated at build time from the
// Hershey data (tools/hershey_fonts.cpp); the drawn sizes are in
// strokefont.cpp.
constexpr int8_t kPenUp = -128;  // a point with this x lifts the pen
// A point with this x is followed by two opposite corners of a rectangle
// that is filled solid, stroke by stroke (the blocks).
constexpr int8_t kFill = -127;
struct StrokePoint {
    int8_t x, y;
};
struct StrokeGlyph {
    int8_t left, right;  // bounds in font units; the advance is right - left
    uint16_t first;      // index of the glyph's first point
    uint16_t count;      // points, pen lifts included
};
extern const StrokeGlyph kSmallGlyphs[256];
extern const StrokePoint kSmallPoints[];
extern const StrokeGlyph kGothicGlyphs[256];
extern const StrokePoint kGothicPoints[];

struct StrokeFont {
    const StrokeGlyph* glyphs;  // one per code 0-255
    const StrokePoint* points;
    int cap_px;        // capital height above the baseline at design scale
    int descent_px;    // descender depth below the baseline at design scale
    int x_num, x_den;  // pixels per font unit across, at design scale
};
extern const StrokeFont kSmallStrokeFont;
extern const StrokeFont kGothicStrokeFont;

// Draws `text` with its top-left corner (the top row of the capitals) at
// (x, y) in the current drawing colour, scaled by num/den of the design
// scale. Only letter pixels are set. Codes the font does not cover advance
// like a blank.
void stroke_draw_text(const StrokeFont& font, int x, int y, const char* text, int num, int den);
// The width in pixels that stroke_draw_text advances over `text`.
int stroke_text_width(const StrokeFont& font, const char* text, int num, int den);
// Capital height plus descender depth, in pixels, at the given scale.
int stroke_text_height(const StrokeFont& font, int num, int den);
