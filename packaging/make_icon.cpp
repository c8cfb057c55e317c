// Build tool: draws the design screen's menu preview, with the record's
// defaults, through the program's own drawing code on the headless backend,
// and writes it as the desktop icon: square RGBA PNGs, transparent above and
// below the preview, at the sizes the hicolor icon theme looks for, or at
// the sizes asked for (the web page's favicon, touch and app icons). Below
// kDrawnBelow pixels a side, where the shrunk preview is a blur, the icon is
// drawn on its own pixel grid instead: the preview's parts as whole pixels,
// without its texts.
// Usage: make_icon DIR [SIDE...]   (writes DIR/NxN/apps/zentrello.png)
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core.h"
#include "graphics.h"
#include "picture.h"
#include "preview.h"
#include "scritem.h"

namespace {

// The preview's frame, (420, 250) to (600, 410) inclusive.
constexpr int kLeft = kPreviewX, kTop = kPreviewY;
constexpr int kWidth = 181, kHeight = 161;

// One RGBA picture, premultiplied while it is resampled.
struct Image {
    int side;
    std::vector<double> rgba;  // side * side * 4, each 0-255
};

// The preview centred in a transparent square as wide as the preview.
Image PreviewSquare() {
    Image image{kWidth, std::vector<double>(kWidth * kWidth * 4, 0.0)};
    const int pad = (kWidth - kHeight) / 2;
    for (int y = 0; y < kHeight; ++y) {
        const std::vector<uint8_t> rgb =
            picture::rgb_of_indices(core_pixels() + (kTop + y) * kScreenWidth + kLeft, kWidth);
        for (int x = 0; x < kWidth; ++x) {
            double* out = &image.rgba[((y + pad) * kWidth + x) * 4];
            for (int c = 0; c < 3; ++c) out[c] = rgb[x * 3 + c];
            out[3] = 255;
        }
    }
    return image;
}

// How much of source cell [s, s + 1) lies in target cell `t` of `scale`
// source cells each.
double Overlap(int s, int t, double scale) {
    const double lo = t * scale > s ? t * scale : s;
    const double hi = (t + 1) * scale < s + 1 ? (t + 1) * scale : s + 1;
    return hi > lo ? hi - lo : 0.0;
}

// Area averaging: each target pixel is the mean of the source area it
// covers, weighted by how much of each source pixel falls in it. Shrinks
// and enlarges alike; colours are premultiplied by alpha, so the
// transparent border never darkens the edge.
Image Resample(const Image& src, int side) {
    const double scale = static_cast<double>(src.side) / side;
    Image out{side, std::vector<double>(side * side * 4, 0.0)};
    for (int ty = 0; ty < side; ++ty) {
        const int sy0 = static_cast<int>(ty * scale), sy1 = static_cast<int>((ty + 1) * scale);
        for (int tx = 0; tx < side; ++tx) {
            const int sx0 = static_cast<int>(tx * scale), sx1 = static_cast<int>((tx + 1) * scale);
            double sum[4] = {0, 0, 0, 0}, area = 0;
            for (int sy = sy0; sy <= sy1 && sy < src.side; ++sy) {
                const double wy = Overlap(sy, ty, scale);
                for (int sx = sx0; sx <= sx1 && sx < src.side; ++sx) {
                    const double w = wy * Overlap(sx, tx, scale);
                    if (w <= 0) continue;
                    const double* p = &src.rgba[(sy * src.side + sx) * 4];
                    const double alpha = p[3] / 255.0;
                    for (int c = 0; c < 3; ++c) sum[c] += w * p[c] * alpha;
                    sum[3] += w * p[3];
                    area += w;
                }
            }
            double* o = &out.rgba[(ty * side + tx) * 4];
            o[3] = area > 0 ? sum[3] / area : 0;
            for (int c = 0; c < 3; ++c) o[c] = o[3] > 0 ? sum[c] / area * 255.0 / o[3] : 0;
        }
    }
    return out;
}

// Sides below this are drawn for their size (SmallIcon); larger ones are
// the preview shrunk.
constexpr int kDrawnBelow = 40;

// The preview at a small side, part by part on whole pixels, in the
// preview's own colours: its light grey panel with a dark grey edge (which
// keeps it apart from a light or a dark background), the dark grey field,
// the light blue menu with its black shadow and a few white lines standing
// for its texts (a short centred title, then the items), and the green lamp
// at the bottom right. Every size lays the parts out by the same rule, so
// each is sharp and they read as one icon.
Image SmallIcon(int side) {
    Image image{side, std::vector<double>(side * side * 4, 0.0)};
    auto fill = [&image, side](int x0, int y0, int x1, int y1, uint8_t colour) {
        const std::vector<uint8_t> rgb = picture::rgb_of_indices(&colour, 1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                if (x < 0 || y < 0 || x >= side || y >= side) continue;
                double* out = &image.rgba[(y * side + x) * 4];
                for (int c = 0; c < 3; ++c) out[c] = rgb[c];
                out[3] = 255;
            }
    };
    constexpr uint8_t kBlack = 0, kGreen = 10, kLightGrey = 7, kDarkGrey = 8, kBlue = 9,
                      kWhite = 15;
    const int unit = 1;  // a pixel: the parts grow with the side, the lines stay thin
    const int top = unit, bottom = side - 1 - unit;  // the panel is a little wider than high
    fill(0, top, side - 1, bottom, kDarkGrey);
    fill(unit, top + unit, side - 1 - unit, bottom - unit, kLightGrey);
    // The field, with a strip below it for the lamp.
    const int margin = side / 8;
    const int fieldLeft = margin, fieldRight = side - 1 - margin;
    const int fieldTop = top + margin, fieldBottom = bottom - margin - unit;
    fill(fieldLeft, fieldTop, fieldRight, fieldBottom, kDarkGrey);
    // The menu, its shadow one unit right and down, inside the field.
    const int menuLeft = fieldLeft + 2 * unit, menuRight = fieldRight - 3 * unit;
    const int menuTop = fieldTop + unit, menuBottom = fieldBottom - 2 * unit;
    fill(menuLeft + unit, menuTop + unit, menuRight + unit, menuBottom + unit, kBlack);
    fill(menuLeft, menuTop, menuRight, menuBottom, kBlue);
    // Text lines a unit high with a unit between them, a unit in from the
    // menu's edges: the title centred, half the width; the items from the
    // left, two thirds of it.
    const int textLeft = menuLeft + 2 * unit, textRight = menuRight - 2 * unit;
    const int width = textRight - textLeft + 1;
    bool title = true;
    for (int y = menuTop + unit; y + unit - 1 <= menuBottom - unit; y += 2 * unit) {
        const int length = title ? (width + 1) / 2 : (width * 2 + 2) / 3;
        const int left = title ? textLeft + (width - length) / 2 : textLeft;
        fill(left, y, left + length - 1, y + unit - 1, kWhite);
        title = false;
    }
    // The lamp, in the strip under the field at its right.
    const int lampY = (fieldBottom + 1 + bottom - unit) / 2;
    fill(fieldRight - 2 * unit + 1, lampY, fieldRight, lampY + unit - 1, kGreen);
    return image;
}

// The picture as 8-bit RGBA, rounded to the nearest value.
std::vector<uint8_t> Bytes(const Image& image) {
    std::vector<uint8_t> bytes(image.rgba.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        const double v = image.rgba[i] + 0.5;
        bytes[i] = static_cast<uint8_t>(v > 255 ? 255 : v);
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sides = {16, 32, 48, 64, 128, 256};
    if (argc > 2) sides.clear();
    for (int i = 2; i < argc; ++i) {
        const int side = std::atoi(argv[i]);
        if (side < 1 || side > 1024) {
            std::fprintf(stderr, "make_icon: %s is not a side from 1 to 1024\n", argv[i]);
            return 2;
        }
        sides.push_back(side);
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_icon DIR [SIDE...]\n");
        return 2;
    }
    // As the program does: the preview's texts are in the Small font, and
    // initgraph wants the driver known.
    registerbgifont(&small_font);
    registerbgidriver(&EGAVGA_driver);
    int driver = DETECT, mode;
    initgraph(&driver, &mode, "");
    if (graphresult() != grOk) {
        std::fprintf(stderr, "make_icon: the headless surface did not open\n");
        return 1;
    }
    InitDataStruc();
    DrawPreviewUpper();
    DrawPreviewLower();
    const Image square = PreviewSquare();
    closegraph();

    for (int side : sides) {
        std::string dir =
            std::string(argv[1]) + "/" + std::to_string(side) + "x" + std::to_string(side);
        mkdir(argv[1], 0755);
        mkdir(dir.c_str(), 0755);
        dir += "/apps";
        mkdir(dir.c_str(), 0755);
        const std::string path = dir + "/zentrello.png";
        const Image icon = side < kDrawnBelow ? SmallIcon(side) : Resample(square, side);
        if (!picture::write_png_bytes(path, side, side, true, Bytes(icon))) {
            std::fprintf(stderr, "make_icon: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
