// Checks a screenshot of the real window (640 x 480, scale 1) against the
// start screen: the banner and the two bottom lines pixel for pixel as the
// headless backend draws them from the same shell code, and the web and mail
// pictures pixel for pixel against their tables below. Prints every kind of
// difference with its first pixels; exit 0 when none, 1 when any, 2 when the
// screenshot cannot be read.
//
// Usage: start_screen_check SCREENSHOT.png [EXPECTED_OUT.png]
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core.h"
#include "graphics.h"
#include "headless.h"
#include "picture.h"
#include "screenshot.h"
#include "shell.h"

namespace {

// The pictures as their tables give them, one character a pixel: a hex
// digit is a colour index, '.' leaves the ground showing.
const char* const kWebPicture[15] = {
    "..F....F..........", "..FF.FFF0.........", "...FF.0FFF......F.", "..F.FF.F00FF.FFF.0",
    "..F0.FFFFF.FFF000.", "FFFF.FF0F0F.0F0...", ".0FFFF0F.FFFFF0...", "..F00FF.F.F00FFFF.",
    "..FFFFFFFFF0..F000", "..FF000F00FF.F.0..", "FFF0FFFFF..F0F0...", ".000.0F00FFFF.0...",
    "......F0..00F0....", "......F0.....F....", ".......0......0...",
};
const char* const kMailPicture[10] = {
    "FFFFFFFFFFFFFFF.", "F99CC99CC99CC970", "FCFFFFFFFFFFF970", "FCFFFFFFFFFFFC70",
    "F9FFFFFFFFFFFC70", "F9FFFFFFFFFFF970", "FCFFFFFFFFFFF970", "FC99CC99CC99CC70",
    "7777777777777770", ".000000000000000",
};

struct Rect {
    const char* name;
    int left, top, right, bottom;  // inclusive
};

// The start screen as the shell draws it on the headless backend.
headless::Picture HeadlessStartScreen() {
    headless::reset();
    registerbgifont(&gothic_font);
    registerbgifont(&small_font);
    registerbgidriver(&EGAVGA_driver);
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    DrawStartScreen();
    const uint8_t* pixels = core_pixels();
    return headless::Picture(pixels, pixels + kScreenWidth * kScreenHeight);
}

template <size_t Rows>
void Overlay(const char* const (&table)[Rows], int x, int y, headless::Picture& picture) {
    for (size_t r = 0; r < Rows; ++r) {
        for (int c = 0; table[r][c]; ++c) {
            const char v = table[r][c];
            if (v == '.') continue;
            const int color = v <= '9' ? v - '0' : v - 'A' + 10;
            picture[(y + r) * kScreenWidth + x + c] = static_cast<uint8_t>(color);
        }
    }
}

// Light-green pixels of the expected picture in a rectangle, and whether
// each has black or green at its lower right (the shadow).
bool HasShadowedGreenText(const headless::Picture& picture, const Rect& r) {
    int green = 0, unshadowed = 0, top = 9999, left = 9999;
    for (int y = r.top; y <= r.bottom; ++y) {
        for (int x = r.left; x <= r.right; ++x) {
            if (picture[y * kScreenWidth + x] != 10) continue;
            ++green;
            top = std::min(top, y);
            left = std::min(left, x);
            const int below = picture[(y + 1) * kScreenWidth + x + 1];
            if (below != 0 && below != 10) ++unshadowed;
        }
    }
    std::printf("  %-16s %4d light-green pixels from (%d, %d), %d without a black shadow\n", r.name,
                green, left, top, unshadowed);
    return green > 0 && unshadowed == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::printf("usage: %s SCREENSHOT.png [EXPECTED_OUT.png]\n", argv[0]);
        return 2;
    }
    Rgb shot;
    if (!ReadPng(argv[1], shot)) return 2;

    headless::Picture expected = HeadlessStartScreen();
    Overlay(kWebPicture, 100, 450, expected);
    Overlay(kMailPicture, 400, 452, expected);
    if (argc > 2) picture::write_png(argv[2], expected);

    // The banner, the bottom lines and the pictures, where nothing else may
    // draw once the start screen is up; the pictures first, so a pixel is
    // told under the most specific name.
    const Rect kRegions[] = {
        {"web picture", 100, 450, 117, 464}, {"mail picture", 400, 452, 415, 461},
        {"banner", 0, 0, 639, 40},           {"home-page line", 118, 441, 399, 479},
        {"e-mail line", 416, 441, 639, 479}, {"left of web", 0, 441, 99, 479},
    };
    bool ok = true;
    std::printf("expected start screen:\n");
    ok &= HasShadowedGreenText(expected, {"banner", 20, 20, 280, 30});
    ok &= HasShadowedGreenText(expected, {"home-page line", 130, 445, 390, 475});
    ok &= HasShadowedGreenText(expected, {"e-mail line", 430, 445, 638, 475});
    if (!ok) std::printf("FAIL: the headless start screen lacks a shadowed light-green text\n");

    std::vector<bool> seen(kScreenWidth * kScreenHeight, false);
    for (const Rect& r : kRegions) {
        int differing = 0;
        std::string first;
        for (int y = r.top; y <= r.bottom; ++y) {
            for (int x = r.left; x <= r.right; ++x) {
                const int i = y * kScreenWidth + x;
                if (seen[i]) continue;
                seen[i] = true;
                const uint32_t want = kPalette[expected[i] & 15];
                if (shot[i] == want) continue;
                if (++differing <= 8) {
                    char line[96];
                    std::snprintf(line, sizeof line,
                                  "    (%d, %d) want #%06X (colour %d), got #%06X\n", x, y, want,
                                  expected[i], shot[i]);
                    first += line;
                }
            }
        }
        std::printf("%-16s (%d, %d)-(%d, %d): %d pixels differ\n%s", r.name, r.left, r.top, r.right,
                    r.bottom, differing, first.c_str());
        if (differing) ok = false;
    }
    std::printf(ok ? "start screen OK\n" : "start screen differs\n");
    return ok ? 0 : 1;
}
