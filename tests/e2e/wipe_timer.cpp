// Measures, in a real window, what the window backend makes of the program's
// timing: the wipe's 390 lines with delay(2) and delay(1) between them (the
// pauses add up to 585 ms), and the CPU that a blinking key wait and a plain
// getch cost. Prints figures only; a figure is never judged here.
//
// Run under a display; after the blink it waits in getch until a key comes
// (the measuring script sends one).
#include <chrono>
#include <cstdio>

#include "console.h"
#include "cpu_time.h"
#include "graphics.h"

namespace {

double NowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// The wipe as the work area gets it: every odd row down with 2 ms pauses,
// every even row up with 1 ms pauses, each line drawn before its pause.
// Without drawing, only the pauses are timed: what the delays alone cost.
double WipeMs(bool draw) {
    setfillstyle(SOLID_FILL, 1);
    bar(29, 45, 601, 434);
    setcolor(0);
    const double start = NowMs();
    for (int y = 45; y < 435; y += 2) {
        if (draw) line(29, y, 601, y);
        delay(2);
    }
    for (int y = 434; y > 45; y -= 2) {
        if (draw) line(29, y, 601, y);
        delay(1);
    }
    return NowMs() - start;
}

}  // namespace

int main() {
    registerbgidriver(&EGAVGA_driver);
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    if (const int result = graphresult(); result != grOk) {
        std::printf("Graphics error: %s\n", grapherrormsg(result));
        return 1;
    }
    delay(100);  // let the window settle before timing anything

    for (int run = 1; run <= 3; ++run) {
        std::printf("wipe run %d: %.1f ms (the pauses sum to 585 ms)\n", run, WipeMs(true));
    }
    std::printf("the same 390 delays, nothing drawn: %.1f ms\n", WipeMs(false));

    // A marker blinking 200 ms on, 150 ms off while polling for a key.
    double wall = NowMs(), cpu = CpuMs();
    for (int cycle = 0; cycle < 6 && !kbhit(); ++cycle) {
        setfillstyle(SOLID_FILL, 14);
        bar(10, 60, 20, 70);
        delay(200);
        setfillstyle(SOLID_FILL, 0);
        bar(10, 60, 20, 70);
        delay(150);
    }
    wall = NowMs() - wall;
    cpu = CpuMs() - cpu;
    std::printf("blinking wait: %.1f ms CPU in %.0f ms, %.2f %% of one core\n", cpu, wall,
                100.0 * cpu / wall);

    std::printf("waiting in getch for a key\n");
    std::fflush(stdout);
    wall = NowMs();
    cpu = CpuMs();
    getch();
    wall = NowMs() - wall;
    cpu = CpuMs() - cpu;
    std::printf("getch wait: %.1f ms CPU in %.0f ms, %.2f %% of one core\n", cpu, wall,
                100.0 * cpu / wall);
    closegraph();
    return 0;
}
