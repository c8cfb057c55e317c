// The two pixel-map pictures of the start screen. Each table holds one signed
// value a pixel, row by row from the top, each row left to right; -1 leaves
// the pixel as it was, so the pictures sit on whatever lies beneath them.
#include "graphics.h"
#include "toolkit.h"

namespace {

constexpr int kTransparent = -1;

constexpr int kWebWidth = 18;
constexpr int kWebHeight = 15;
// 94 white, 47 black, 129 transparent.
// clang-format off
constexpr short kWebPixels[kWebWidth * kWebHeight] = {
    -1, -1, 15, -1, -1, -1, -1, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, 15, 15, -1, 15, 15, 15,  0, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, 15, 15, -1,  0, 15, 15, 15, -1, -1, -1, -1, -1, -1, 15, -1,
    -1, -1, 15, -1, 15, 15, -1, 15,  0,  0, 15, 15, -1, 15, 15, 15, -1,  0,
    -1, -1, 15,  0, -1, 15, 15, 15, 15, 15, -1, 15, 15, 15,  0,  0,  0, -1,
    15, 15, 15, 15, -1, 15, 15,  0, 15,  0, 15, -1,  0, 15,  0, -1, -1, -1,
    -1,  0, 15, 15, 15, 15,  0, 15, -1, 15, 15, 15, 15, 15,  0, -1, -1, -1,
    -1, -1, 15,  0,  0, 15, 15, -1, 15, -1, 15,  0,  0, 15, 15, 15, 15, -1,
    -1, -1, 15, 15, 15, 15, 15, 15, 15, 15, 15,  0, -1, -1, 15,  0,  0,  0,
    -1, -1, 15, 15,  0,  0,  0, 15,  0,  0, 15, 15, -1, 15, -1,  0, -1, -1,
    15, 15, 15,  0, 15, 15, 15, 15, 15, -1, -1, 15,  0, 15,  0, -1, -1, -1,
    -1,  0,  0,  0, -1,  0, 15,  0,  0, 15, 15, 15, 15, -1,  0, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, 15,  0, -1, -1,  0,  0, 15,  0, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, 15,  0, -1, -1, -1, -1, -1, 15, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1,  0, -1, -1, -1, -1, -1, -1,  0, -1, -1, -1,
};
// clang-format on

constexpr int kMailWidth = 16;
constexpr int kMailHeight = 10;
// clang-format off
constexpr short kMailPixels[kMailWidth * kMailHeight] = {
    15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, -1,
    15,  9,  9, 12, 12,  9,  9, 12, 12,  9,  9, 12, 12,  9,  7,  0,
    15, 12, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,  9,  7,  0,
    15, 12, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 12,  7,  0,
    15,  9, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 12,  7,  0,
    15,  9, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,  9,  7,  0,
    15, 12, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,  9,  7,  0,
    15, 12,  9,  9, 12, 12,  9,  9, 12, 12,  9,  9, 12, 12,  7,  0,
     7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  0,
    -1,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
};
// clang-format on

// Column by column, each column top to bottom; every pixel is set at most
// once, so the order does not change the picture. The surface clips.
void DrawPicture(const short* pixels, int width, int height, int x, int y) {
    for (int c = 0; c < width; ++c) {
        for (int r = 0; r < height; ++r) {
            const int v = pixels[r * width + c];
            if (v == kTransparent) continue;
            putpixel(x + c, y + r, v);
        }
    }
}

}  // namespace

void WebICO(int x, int y) {
    DrawPicture(kWebPixels, kWebWidth, kWebHeight, x, y);
}

void MailICO(int x, int y) {
    DrawPicture(kMailPixels, kMailWidth, kMailHeight, x, y);
}
