// PLATFORM     headless: no window; the surface stays in memory for tests.
// LIMITATIONS  nothing is shown; a "present" and a service are only counted,
//              and a service takes in nothing. Pictures of the surface are
//              written by tests (platform/picture), never by the backend.
// DEPENDENCIES none.
#include "../core.h"
#include "headless.h"

namespace {

struct DisplayState {
    bool open;        // between backend_open and backend_close
    int open_result;  // what the next backend_open returns
    int presents;     // backend_present calls since reset
    int services;     // backend_service calls since reset
};
DisplayState g_display = {false, grOk, 0, 0};

}  // namespace

int backend_open() {
    if (g_display.open_result != grOk) return g_display.open_result;
    g_display.open = true;
    return grOk;
}

void backend_close() {
    g_display.open = false;
}

void backend_present(const uint8_t* pixels) {
    (void)pixels;  // the core's surface is the picture; nothing to copy
    ++g_display.presents;
}

void backend_service() {
    // Scripted keys are already queued; nothing to take in or show.
    ++g_display.services;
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
int service_count() {
    return g_display.services;
}
void set_open_result(int code) {
    g_display.open_result = code;
}
bool is_open() {
    return g_display.open;
}

}  // namespace headless

void headless::internal::reset_display() {
    g_display = {false, grOk, 0, 0};
}
