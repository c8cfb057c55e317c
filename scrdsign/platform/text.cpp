// settextstyle, outtextxy and text metrics: the bitmap font drawn here, the
// stroked fonts through strokefont.cpp.
#include "core.h"
#include "fonts.h"

// Tokens for registerbgifont; the glyph data itself is in fonts.h.
struct BgiFont {
    int number;  // font number for settextstyle
};
const BgiFont small_font = {SMALL_FONT};
const BgiFont gothic_font = {GOTHIC_FONT};

namespace {

// Scale of a stroked font for a character size, as num/den of the design
// scale. 0 is the user scale, which stays 1:1; 4 is the design scale itself.
void stroke_scale(int charsize, int* num, int* den) {
    static const int kScale[11][2] = {
        {1, 1}, {1, 3}, {2, 3}, {3, 4}, {1, 1}, {4, 3}, {5, 3}, {2, 1}, {8, 3}, {3, 1}, {10, 3},
    };
    const int size = charsize < 0 ? 0 : (charsize > 10 ? 10 : charsize);
    *num = kScale[size][0];
    *den = kScale[size][1];
}

// Magnification of the bitmap font: size 0 and 1 draw 8 x 8 pixels a character.
int bitmap_scale() {
    return g_platform.charsize <= 1 ? 1 : g_platform.charsize;
}

const StrokeFont* stroke_font() {
    if (g_platform.font == SMALL_FONT) return &kSmallStrokeFont;
    if (g_platform.font == GOTHIC_FONT) return &kGothicStrokeFont;
    return nullptr;
}

void draw_bitmap_text(int x, int y, const char* text, int color) {
    const int scale = bitmap_scale();
    for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        const uint8_t* glyph = kFont8x8[*p];
        for (int row = 0; row < 8; ++row) {
            for (int col = 0; col < 8; ++col) {
                if (!(glyph[row] & (0x80 >> col))) continue;
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        core_plot(x + col * scale + dx, y + row * scale + dy, color);
            }
        }
        x += 8 * scale;
    }
}

}  // namespace

int registerbgifont(const BgiFont* font) {
    if (font == &small_font) {
        g_platform.small_registered = true;
    } else if (font == &gothic_font) {
        g_platform.gothic_registered = true;
    } else {
        return grFontNotFound;
    }
    return font->number;
}

void core_reset_text_style() {
    g_platform.font = DEFAULT_FONT;
    g_platform.charsize = 0;
}

void settextstyle(int font, int direction, int charsize) {
    (void)direction;  // text always runs horizontally
    const bool registered = (font == SMALL_FONT && g_platform.small_registered) ||
                            (font == GOTHIC_FONT && g_platform.gothic_registered);
    if (font != DEFAULT_FONT && !registered) {
        // An unregistered stroked font would need its file; there is none,
        // so the default font stays in use and the error is reported.
        g_platform.result = grFontNotFound;
        font = DEFAULT_FONT;
    }
    g_platform.font = font;
    g_platform.charsize = charsize < 0 ? 0 : (charsize > 10 ? 10 : charsize);
}

void outtextxy(int x, int y, const char* textstring) {
    if (!textstring) return;
    if (const StrokeFont* font = stroke_font()) {
        int num, den;
        stroke_scale(g_platform.charsize, &num, &den);
        stroke_draw_text(*font, x, y, textstring, num, den);
    } else {
        draw_bitmap_text(x, y, textstring, g_platform.color);
    }
}

int textwidth(const char* textstring) {
    if (!textstring) return 0;
    if (const StrokeFont* font = stroke_font()) {
        int num, den;
        stroke_scale(g_platform.charsize, &num, &den);
        return stroke_text_width(*font, textstring, num, den);
    }
    int count = 0;
    while (textstring[count]) ++count;
    return count * 8 * bitmap_scale();
}

int textheight(const char* textstring) {
    (void)textstring;
    if (const StrokeFont* font = stroke_font()) {
        int num, den;
        stroke_scale(g_platform.charsize, &num, &den);
        return stroke_text_height(*font, num, den);
    }
    return 8 * bitmap_scale();
}
