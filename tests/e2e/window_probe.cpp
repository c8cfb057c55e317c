// Counts the pixels of one colour in a rectangle of an X window, read
// straight from the server: quick enough to poll while the program works.
// Usage: window_probe WINDOW_ID RRGGBB LEFT TOP RIGHT BOTTOM
// (window id decimal, as xdotool prints it; colour in hex; the rectangle in
// window pixels, both corners inclusive). Prints the count; exits 2 when the
// window cannot be read.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: %s WINDOW_ID RRGGBB LEFT TOP RIGHT BOTTOM\n", argv[0]);
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 10);
    const unsigned long want = std::strtoul(argv[2], nullptr, 16);
    const int left = std::atoi(argv[3]), top = std::atoi(argv[4]);
    const int right = std::atoi(argv[5]), bottom = std::atoi(argv[6]);
    if (right < left || bottom < top) {
        std::fprintf(stderr, "empty rectangle\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open the display\n");
        return 2;
    }
    // A window that has gone away is an answer, not a crash.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XImage* image = XGetImage(display, window, left, top, static_cast<unsigned>(right - left + 1),
                              static_cast<unsigned>(bottom - top + 1), AllPlanes, ZPixmap);
    if (!image) {
        std::fprintf(stderr, "cannot read the window\n");
        XCloseDisplay(display);
        return 2;
    }
    long count = 0;
    for (int y = 0; y <= bottom - top; ++y) {
        for (int x = 0; x <= right - left; ++x) {
            if ((XGetPixel(image, x, y) & 0xFFFFFF) == want) ++count;
        }
    }
    std::printf("%ld\n", count);
    XDestroyImage(image);
    XCloseDisplay(display);
    return 0;
}
