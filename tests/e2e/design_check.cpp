// Checks a screenshot of the real window (640 x 480, scale 1) taken on the
// design screen after a sequence of keys: it must equal, pixel for pixel,
// what the same program draws on the headless backend after the same keys,
// except where the marker blinks; and each listed pixel must have its colour.
// Prints what differs; exit 0 when nothing does, 1 when anything does, 2 on
// bad arguments or an unreadable screenshot.
//
// Usage: design_check [--page] SCREENSHOT.png KEYS [X,Y,COLOUR ...]
//   KEYS is a key script (keyscript.h). The program runs in the current
//   folder, so a generation run reads the templates found there. With
//   --page it draws as the browser edition does, which names no folder.
#include <cstdio>
#include <string>

#include "core.h"
#include "graphics.h"
#include "headless.h"
#include "keyscript.h"
#include "menugen.h"
#include "screenshot.h"

namespace {

// The screen after the keys, as the program draws it on the headless
// backend: it runs until the keys are used up and it only blinks (or waits).
bool HeadlessScreen(const std::string& keys) {
    headless::reset();
    headless::set_idle_limit_ms(1000);
    if (!ScriptKeys(keys)) return false;
    if (!RunProgramOnKeys()) return true;
    std::printf("the program ended on these keys; nothing left to compare\n");
    return false;
}

bool InMarkerColumn(int x, int y) {
    return x >= 95 && x <= 103 && y >= 140 && y <= 300;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--page") {
        namesFolder = false;
        ++argv;
        --argc;
    }
    if (argc < 3) {
        std::printf("usage: %s [--page] SCREENSHOT.png KEYS [X,Y,COLOUR ...]\n", argv[0]);
        return 2;
    }
    Rgb shot;
    if (!ReadPng(argv[1], shot)) return 2;
    if (!HeadlessScreen(argv[2])) return 2;

    int differing = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            if (InMarkerColumn(x, y)) continue;
            const uint32_t want = kPalette[getpixel(x, y)];
            const uint32_t got = shot[static_cast<size_t>(y) * kScreenWidth + x];
            if (want == got) continue;
            if (++differing <= 10)
                std::printf("  (%d, %d): window %06X, program draws %06X\n", x, y, got, want);
        }
    }
    if (differing) std::printf("%d pixels differ from the program's own drawing\n", differing);

    int wrong = 0;
    for (int i = 3; i < argc; ++i) {
        int x, y, color;
        if (std::sscanf(argv[i], "%d,%d,%d", &x, &y, &color) != 3 || color < 0 || color > 15) {
            std::printf("bad pixel expectation '%s'\n", argv[i]);
            return 2;
        }
        const uint32_t got = shot[static_cast<size_t>(y) * kScreenWidth + x];
        if (got != kPalette[color]) {
            std::printf("  (%d, %d) is %06X, want colour %d (%06X)\n", x, y, got, color,
                        kPalette[color]);
            ++wrong;
        }
    }
    return differing || wrong ? 1 : 0;
}
