// Checks a screenshot of the real window (640 x 480, scale 1) taken on the
// design screen after a sequence of keys: it must equal, pixel for pixel,
// what the same program draws on the headless backend after the same keys,
// except where the marker blinks; and each listed pixel must have its colour.
// Prints what differs; exit 0 when nothing does, 1 when anything does, 2 on
// bad arguments or an unreadable screenshot.
//
// Usage: design_check SCREENSHOT.png KEYS [X,Y,COLOUR ...]
//   KEYS is a comma-separated list of xdotool key names (Return, Escape,
//   BackSpace, space, Up, Down, Left, Right, alt+n) and t:TEXT for typed text.
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core.h"
#include "graphics.h"
#include "headless.h"
#include "menurecord.h"
#include "screenshot.h"
#include "shell.h"

namespace {

// Scripts one xdotool key name as the backend key the window would deliver.
bool Script(const std::string& token) {
    const struct {
        const char* name;
        int key;
    } kKeys[] = {
        {"Return", 13},
        {"Escape", 27},
        {"BackSpace", 8},
        {"space", 32},
        {"Tab", 9},
        {"Up", kKeyExtended + 72},
        {"Down", kKeyExtended + 80},
        {"Left", kKeyExtended + 75},
        {"Right", kKeyExtended + 77},
        {"alt+n", kKeyExtended + 49},
    };
    if (token.rfind("t:", 0) == 0) {
        headless::type(token.substr(2));
        return true;
    }
    for (const auto& k : kKeys) {
        if (token == k.name) {
            headless::press(k.key);
            return true;
        }
    }
    std::printf("unknown key name '%s'\n", token.c_str());
    return false;
}

// The screen after the keys, as the program draws it on the headless
// backend: it runs until the keys are used up and it only blinks.
bool HeadlessScreen(const std::string& keys) {
    headless::reset();
    headless::set_idle_limit_ms(1000);
    std::memset(&ScrItem, 0, sizeof ScrItem);
    std::stringstream list(keys);
    std::string token;
    while (std::getline(list, token, ','))
        if (!token.empty() && !Script(token)) return false;
    try {
        RunZentrello();
    } catch (const headless::ScriptExhausted&) {
        return true;
    }
    std::printf("the program ended on these keys; nothing left to compare\n");
    return false;
}

bool InMarkerColumn(int x, int y) {
    return x >= 95 && x <= 103 && y >= 140 && y <= 300;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::printf("usage: %s SCREENSHOT.png KEYS [X,Y,COLOUR ...]\n", argv[0]);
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
