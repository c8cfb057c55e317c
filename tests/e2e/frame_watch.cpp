// Tells when pictures reach the windows of an X display, from the server's
// side: for every top-level window created after it starts, one line per
// drawing into the window (XDamage), with the time and the colours of chosen
// window pixels after it:
//   T_US RRGGBB RRGGBB ...
// T_US is CLOCK_MONOTONIC in microseconds (Python's time.monotonic), taken
// when the server's report arrives. The pixels are read back right then, so
// a line tells what the window shows, not only that it changed.
// Usage: frame_watch X,Y [X,Y ...]; prints "ready" once it listens, ends when
// its standard input closes or the display goes away.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

struct Point {
    int x, y;
};

long long now_us() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

unsigned long read_pixel(Display* display, Window window, Point p) {
    XImage* image = XGetImage(display, window, p.x, p.y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0xFFFFFFFFul;
    const unsigned long value = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Point> points;
    for (int i = 1; i < argc; ++i) {
        Point p;
        if (std::sscanf(argv[i], "%d,%d", &p.x, &p.y) != 2) {
            std::fprintf(stderr, "usage: %s X,Y [X,Y ...]\n", argv[0]);
            return 2;
        }
        points.push_back(p);
    }
    Display* display = XOpenDisplay(nullptr);
    int damage_event = 0, damage_error = 0;
    if (!display || !XDamageQueryExtension(display, &damage_event, &damage_error)) {
        std::fprintf(stderr, "no display with the Damage extension\n");
        return 2;
    }
    // A window that goes away while it is read is an answer, not a crash.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);
    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == CreateNotify) {
                // Watched from its creation, so its first picture is seen.
                XDamageCreate(display, event.xcreatewindow.window, XDamageReportNonEmpty);
            } else if (event.type == damage_event + XDamageNotify) {
                const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
                const long long at = now_us();
                XDamageSubtract(display, damage.damage, None, None);
                std::printf("%lld", at);
                for (Point p : points)
                    std::printf(" %06lx", read_pixel(display, damage.drawable, p));
                std::printf("\n");
                std::fflush(stdout);
            }
        }
        if (poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents) {
            char byte;
            if (read(STDIN_FILENO, &byte, 1) <= 0) break;
        }
        if (fds[0].revents & (POLLERR | POLLHUP)) break;
    }
    XCloseDisplay(display);
    return 0;
}
