// Build tool: draws the design screen's menu preview, with the record's
// defaults, through the program's own drawing code on the headless backend,
// and writes it as the desktop icon: square RGBA PNGs, transparent around
// the picture, at the sizes the hicolor icon theme looks for, or at the
// sizes asked for (the Windows icon's, the web page's favicon, touch and
// app icons). Every size holds only whole pixels of the sixteen colours,
// never a blend: a side up to kGridMost is drawn on its own pixel grid (the
// preview's parts as whole pixels, without its texts); a larger one is a
// picture of a smaller grid enlarged by a whole factor, each pixel a square
// block: the preview itself where it fits once or more, otherwise the
// small drawing of a grid that divides the side.
// With --installer it draws the Windows installer's two pictures from the
// same drawings instead, as 24-bit BMPs: the side of its last page and the
// header of its other pages.
// Usage: make_icon DIR [SIDE...]   (writes DIR/NxN/apps/zentrello.png)
//        make_icon --installer SIDE.bmp HEADER.bmp
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core.h"
#include "graphics.h"
#include "picture.h"
#include "preview.h"
#include "scritem.h"
#include "toolkit.h"

namespace {

// The preview's frame, (420, 250) to (600, 410) inclusive.
constexpr int kLeft = kPreviewX, kTop = kPreviewY;
constexpr int kWidth = 181, kHeight = 161;

// One RGBA picture, 8 bits a channel.
struct Image {
    int side;
    std::vector<uint8_t> rgba;  // side * side * 4, top row first
};

// The preview centred in a transparent square as wide as the preview.
Image PreviewSquare() {
    Image image{kWidth, std::vector<uint8_t>(kWidth * kWidth * 4, 0)};
    const int pad = (kWidth - kHeight) / 2;
    for (int y = 0; y < kHeight; ++y) {
        const std::vector<uint8_t> rgb =
            picture::rgb_of_indices(core_pixels() + (kTop + y) * kScreenWidth + kLeft, kWidth);
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* out = &image.rgba[((y + pad) * kWidth + x) * 4];
            for (int c = 0; c < 3; ++c) out[c] = rgb[x * 3 + c];
            out[3] = 255;
        }
    }
    return image;
}

// `src` enlarged `factor` times, nearest neighbour, centred in a
// transparent square of `side`; side >= src.side * factor.
Image Enlarged(const Image& src, int factor, int side) {
    Image out{side, std::vector<uint8_t>(static_cast<size_t>(side) * side * 4, 0)};
    const int offset = (side - src.side * factor) / 2;
    for (int y = 0; y < src.side * factor; ++y)
        for (int x = 0; x < src.side * factor; ++x) {
            const uint8_t* p = &src.rgba[((y / factor) * src.side + x / factor) * 4];
            uint8_t* o = &out.rgba[((y + offset) * side + x + offset) * 4];
            for (int c = 0; c < 4; ++c) o[c] = p[c];
        }
    return out;
}

// Sides up to this are drawn for their own grid (SmallIcon): Windows' sizes
// from 16 to 48 pixels, Explorer's "Medium icons" and the desktop's.
constexpr int kGridMost = 48;

// The preview at a small side, part by part on whole pixels, in the
// preview's own colours: its light grey panel with a dark grey edge (which
// keeps it apart from a light or a dark background), the dark grey field,
// the light blue menu with its black shadow and a few white lines standing
// for its texts (a short centred title, then the items), and the green lamp
// at the bottom right. Every size lays the parts out by the same rule, so
// each is sharp and they read as one icon.
Image SmallIcon(int side) {
    Image image{side, std::vector<uint8_t>(static_cast<size_t>(side) * side * 4, 0)};
    auto fill = [&image, side](int x0, int y0, int x1, int y1, uint8_t colour) {
        const std::vector<uint8_t> rgb = picture::rgb_of_indices(&colour, 1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                if (x < 0 || y < 0 || x >= side || y >= side) continue;
                uint8_t* out = &image.rgba[(y * side + x) * 4];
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
    // Text lines a unit high, at least a unit apart, a unit in from the
    // menu's edges, as the preview's menu has them: the title centred, half
    // the width; up to five items from the left, two thirds of it, spaced
    // out as the menu's height allows; and where the menu has room for
    // them all, its prompt on the last line, centred, three quarters of it.
    const int textLeft = menuLeft + 2 * unit, textRight = menuRight - 2 * unit;
    const int width = textRight - textLeft + 1;
    const int first = menuTop + unit, last = menuBottom - 2 * unit + 1;  // the lines' tops
    constexpr int kItems = 5;
    const int step = std::max(2 * unit, (last - first) / (kItems + 1));
    auto line = [&](int y, int length, bool centred) {
        const int left = centred ? textLeft + (width - length) / 2 : textLeft;
        fill(left, y, left + length - 1, y + unit - 1, kWhite);
    };
    line(first, (width + 1) / 2, true);
    for (int item = 1; item <= kItems && first + item * step <= last; ++item)
        line(first + item * step, (width * 2 + 2) / 3, false);
    if (first + (kItems + 1) * step <= last) line(last, (width * 3 + 3) / 4, true);
    // The lamp, in the strip under the field at its right.
    const int lampY = (fieldBottom + 1 + bottom - unit) / 2;
    fill(fieldRight - 2 * unit + 1, lampY, fieldRight, lampY + unit - 1, kGreen);
    return image;
}

// The icon of `side` pixels: drawn for its grid up to kGridMost; above, the
// preview enlarged by the largest whole factor that fits it, or where even
// once is too large, the drawing of the largest grid of 16 to kGridMost
// pixels that divides the side, enlarged to it (64 is 32 twice, 128 is 32
// four times); a side that no such grid divides gets a drawing of its own.
Image IconOf(int side, const Image& preview) {
    if (side <= kGridMost) return SmallIcon(side);
    if (side >= preview.side) return Enlarged(preview, side / preview.side, side);
    for (int factor = 2; side / factor >= 16; ++factor)
        if (side % factor == 0 && side / factor <= kGridMost)
            return Enlarged(SmallIcon(side / factor), factor, side);
    return SmallIcon(side);
}

// A picture of `width` x `height` in RGB, top row first.
struct Canvas {
    int width, height;
    std::vector<uint8_t> rgb;
};

// The surface's pixels from (0, 0) to (width - 1, height - 1).
Canvas FromSurface(int width, int height) {
    Canvas canvas{width, height, {}};
    for (int y = 0; y < height; ++y) {
        const std::vector<uint8_t> row =
            picture::rgb_of_indices(core_pixels() + y * kScreenWidth, width);
        canvas.rgb.insert(canvas.rgb.end(), row.begin(), row.end());
    }
    return canvas;
}

// `icon` put on `canvas` with its top left at (x, y); its transparent
// pixels leave the canvas as it is (the icon has no others but opaque ones).
void Paste(Canvas& canvas, const Image& icon, int x, int y) {
    for (int row = 0; row < icon.side; ++row)
        for (int col = 0; col < icon.side; ++col) {
            const uint8_t* p = &icon.rgba[(row * icon.side + col) * 4];
            if (p[3] == 0) continue;
            uint8_t* o = &canvas.rgb[((y + row) * canvas.width + x + col) * 3];
            for (int c = 0; c < 3; ++c) o[c] = p[c];
        }
}

// The canvas as a Windows bitmap: 24 bits a pixel, rows bottom up, each
// padded to four bytes.
bool WriteBmp(const std::string& path, const Canvas& canvas) {
    const int stride = (canvas.width * 3 + 3) / 4 * 4;
    const uint32_t data = static_cast<uint32_t>(stride * canvas.height);
    std::vector<uint8_t> file;
    auto put = [&file](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) file.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    put('B' | 'M' << 8, 2);
    put(14 + 40 + data, 4);
    put(0, 4);
    put(14 + 40, 4);  // where the pixels start
    put(40, 4);       // BITMAPINFOHEADER
    put(static_cast<uint32_t>(canvas.width), 4);
    put(static_cast<uint32_t>(canvas.height), 4);
    put(1, 2);   // planes
    put(24, 2);  // bits a pixel
    put(0, 4);   // BI_RGB
    put(data, 4);
    put(2835, 4);  // 72 dots an inch, as metres
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    for (int y = canvas.height - 1; y >= 0; --y) {
        for (int x = 0; x < canvas.width; ++x) {
            const uint8_t* p = &canvas.rgb[(y * canvas.width + x) * 3];
            file.insert(file.end(), {p[2], p[1], p[0]});
        }
        file.resize(file.size() + static_cast<size_t>(stride - canvas.width * 3), 0);
    }
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    return std::fclose(out) == 0 && written;
}

// The installer's pictures, in the program's look, drawn on the surface
// with its own calls: the last page's side, 164 x 314 as the installer's
// pages want it, the icon's 32-pixel drawing four times over on the blue
// of the sixteen colours, with the name under it in the 8 x 8 font at
// twice its size and what it does at its own size, each with the
// program's black shadow; and the other pages' header, 150 x 57, the
// 48-pixel icon at its right on the header's white.
int WriteInstallerPictures(const std::string& side, const std::string& header) {
    constexpr int kSideWidth = 164, kSideHeight = 314;
    constexpr int kHeaderWidth = 150, kHeaderHeight = 57;
    constexpr int kBlue = 1, kYellow = 14, kWhite = 15;
    setfillstyle(SOLID_FILL, kBlue);
    bar(0, 0, kSideWidth - 1, kSideHeight - 1);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 2);
    const char name[] = "Zentrello";
    Shadow(name, (kSideWidth - textwidth(name)) / 2, 190, kYellow);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    const char what[] = "menu designer";
    Shadow(what, (kSideWidth - textwidth(what)) / 2, 216, kWhite);
    Canvas page = FromSurface(kSideWidth, kSideHeight);
    const Image big = Enlarged(SmallIcon(32), 4, 128);
    Paste(page, big, (kSideWidth - big.side) / 2, 40);

    Canvas top{kHeaderWidth, kHeaderHeight,
               std::vector<uint8_t>(static_cast<size_t>(kHeaderWidth) * kHeaderHeight * 3, 255)};
    const Image small = SmallIcon(48);
    Paste(top, small, kHeaderWidth - small.side - 4, (kHeaderHeight - small.side) / 2);
    for (const auto& [path, canvas] : {std::pair{side, page}, std::pair{header, top}})
        if (!WriteBmp(path, canvas)) {
            std::fprintf(stderr, "make_icon: cannot write %s\n", path.c_str());
            return 1;
        }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool installer = argc > 1 && std::string(argv[1]) == "--installer";
    if (installer && argc != 4) {
        std::fprintf(stderr, "usage: make_icon --installer SIDE.bmp HEADER.bmp\n");
        return 2;
    }
    std::vector<int> sides = {16, 32, 48, 64, 128, 256};
    if (argc > 2) sides.clear();
    for (int i = 2; i < argc && !installer; ++i) {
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
    if (installer) {
        const int result = WriteInstallerPictures(argv[2], argv[3]);
        closegraph();
        return result;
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
        const Image icon = IconOf(side, square);
        if (!picture::write_png_bytes(path, side, side, true, icon.rgba)) {
            std::fprintf(stderr, "make_icon: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
