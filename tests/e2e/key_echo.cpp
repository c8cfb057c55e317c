// A window that prints the getch code of every key it is sent, one a line,
// until F12 (0 then 134): what a backend makes of real key events. Built
// over the SDL2 backend, and over the Windows one (run under Wine), for the
// keys check (keys.py).
#include <cstdio>

#include "console.h"
#include "graphics.h"

int main() {
    registerbgidriver(&EGAVGA_driver);
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    if (graphresult() != grOk) return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    for (int previous = -1;;) {
        const int code = getch();
        std::printf("%d\n", code);
        std::fflush(stdout);
        if (previous == 0 && code == 134) break;
        previous = previous == 0 ? -1 : code;
    }
    // No closegraph: the system frees the window with the process. Closing
    // it right after a key's event wait races with SDL's own wake-up message
    // to the window on X (the BadWindow that DESIGN tells of).
    return 0;
}
