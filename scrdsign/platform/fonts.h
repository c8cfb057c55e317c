// The fonts compiled into the program: the 8 x 8 bitmap font and the two
// stroked fonts. Private to the platform core; text.cpp draws with them.
#pragma once

#include <cstdint>

// Code page 437 glyphs, 8 rows of 8 pixels each; bit 7 of a row byte is the
// leftmost pixel. Every code 0-255 has its glyph.
extern const uint8_t kFont8x8[256][8];

// A stroked font: for each code, pen moves in font units with the baseline at
// y = 0 and y growing downwards. Built at compile time from the Hershey data.
struct StrokeFont;
extern const StrokeFont kSmallStrokeFont;
extern const StrokeFont kGothicStrokeFont;

// Draws `text` with its top-left corner at (x, y) in `color`, scaled by
// num/den of the font's design scale (1/1 is design scale). Codes the font
// does not cover advance like a blank.
void stroke_draw_text(const StrokeFont& font, int x, int y, const char* text, int num, int den,
                      int color);
// The width in pixels that stroke_draw_text advances over `text`.
int stroke_text_width(const StrokeFont& font, const char* text, int num, int den);
// Capital height plus descender depth, in pixels, at the given scale.
int stroke_text_height(const StrokeFont& font, int num, int den);
