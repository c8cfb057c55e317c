// Build tool: draws the design screen's menu preview, with the record's
// defaults, through the program's own drawing code on the headless backend,
// and writes it as the desktop icon: square RGBA PNGs, transparent above and
// below the preview, at the sizes the hicolor icon theme looks for, or at
// the sizes asked for (the web page's favicon, touch and app icons).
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
        if (!picture::write_png_bytes(path, side, side, true, Bytes(Resample(square, side)))) {
            std::fprintf(stderr, "make_icon: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
