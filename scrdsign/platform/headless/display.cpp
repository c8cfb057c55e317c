// PLATFORM      headless: no window; the surface stays in memory for tests.
// LIMITATIONS   nothing is shown; a present is only counted. Pictures of the
//               surface are written by tests (platform/picture), never by
//               the backend.
// CONFIGURATION none; tests choose what backend_open returns
//               (headless::set_open_result).
// DEPENDENCIES  none.
#include "../core.h"
#include "headless.h"

namespace {

struct DisplayState {
    bool open;        // between backend_open and backend_close
    int open_result;  // what the next backend_open returns
    int presents;     // changed surfaces handed over since reset
};
DisplayState g_display = {false, grOk, 0};

}  // namespace

int backend_open() {
    if (g_display.open_result != grOk) return g_display.open_result;
    g_display.open = true;
    return grOk;
}

void backend_close() {
    g_display.open = false;
}

// The Port's present: the core's surface is the picture, and the kit keeps
// it; nothing to copy or show.
void headless::internal::count_present() {
    ++g_display.presents;
}

namespace headless {

void reset() {
    internal::reset_display();
    internal::reset_input();
    internal::reset_clock();
    internal::reset_sound();
}

int present_count() {
    return g_display.presents;
}
void set_open_result(int code) {
    g_display.open_result = code;
}
bool is_open() {
    return g_display.open;
}

}  // namespace headless

void headless::internal::reset_display() {
    g_display = {false, grOk, 0};
}
