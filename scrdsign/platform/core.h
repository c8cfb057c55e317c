// The platform core's own state, shared by its source files, the backends
// and the tests. The program itself sees only the public headers in
// include/: graphics.h, console.h, keycodes.h and words.h.
#pragma once

#include <cstdint>

#include "graphics.h"

// The EGA/VGA default palette as 0x00RRGGBB, indexed by colour index. The
// program never changes it.
extern const uint32_t kPalette[16];

// How keepalive() paces itself (console.cpp). Zero is a valid start.
struct KeepaliveState {
    uint32_t countdown;    // calls left before the next clock reading
    uint32_t stride;       // calls between two readings, kKeepaliveMinStride to Max once set
    uint32_t read_ms;      // backend_clock_ms() at the last reading
    uint32_t serviced_ms;  // backend_clock_ms() when the backend was last serviced
};
// A stride of 1 lets a loop whose steps are slow (a disk sync) be serviced
// at every step; a quick loop doubles its way up to the largest stride.
constexpr uint32_t kKeepaliveMinStride = 1;
constexpr uint32_t kKeepaliveMaxStride = 4096;
// keepalive() services the backend at most once per this many milliseconds,
// a display frame at 60 Hz.
constexpr uint32_t kKeepaliveFrameMs = 16;

// Everything the core keeps, in one place.
struct PlatformState {
    uint8_t pixels[kScreenHeight][kScreenWidth];  // colour indices 0-15, row by row
    bool graphics_on;                             // between a successful initgraph and closegraph
    bool dirty;                                   // surface changed since the last backend_present
    int dirty_top, dirty_bottom;                  // the band of rows written since then, if dirty
    int result;                                   // what graphresult() reports next
    int color;                                    // drawing colour for lines and text, 0-15
    int fill_pattern;                             // only SOLID_FILL is drawn; others fill solid too
    int fill_color;                               // 0-15
    int font;                                     // DEFAULT_FONT, SMALL_FONT or GOTHIC_FONT
    int charsize;              // as given to settextstyle; 0 means the user scale 1:1
    bool driver_registered;    // registerbgidriver(&EGAVGA_driver) was called
    bool small_registered;     // registerbgifont(&small_font) was called
    bool gothic_registered;    // registerbgifont(&gothic_font) was called
    int pending_scan;          // second code of an extended key getch owes, or -1
    uint32_t presented_ms;     // backend_clock_ms() when a changed surface was last presented
    KeepaliveState keepalive;  // console.cpp's pacing of keepalive()
};
extern PlatformState g_platform;

// Marks rows `top` to `bottom` (within the surface) as written: the band
// handed to the backend with the next present is the least that covers them.
inline void core_mark_rows(int top, int bottom) {
    if (!g_platform.dirty) {
        g_platform.dirty = true;
        g_platform.dirty_top = top;
        g_platform.dirty_bottom = bottom;
        return;
    }
    if (top < g_platform.dirty_top) g_platform.dirty_top = top;
    if (bottom > g_platform.dirty_bottom) g_platform.dirty_bottom = bottom;
}

// Sets one pixel, clipped to the surface; the primitive every drawing
// routine ends in. Marks its row written. Every write to the surface marks
// its rows, so a screen may take the band and leave the other rows alone.
inline void core_plot(int x, int y, int color) {
    if (static_cast<unsigned>(x) < static_cast<unsigned>(kScreenWidth) &&
        static_cast<unsigned>(y) < static_cast<unsigned>(kScreenHeight)) {
        g_platform.pixels[y][x] = static_cast<uint8_t>(color & 15);
        core_mark_rows(y, y);
    }
}

// The surface as 640 * 480 colour indices, row by row.
inline const uint8_t* core_pixels() {
    return &g_platform.pixels[0][0];
}

// Converts `count` colour indices to 0x00RRGGBB through the palette: the one
// place where the surface becomes colours, for windows and pictures alike.
void core_to_rgb32(const uint8_t* indices, uint32_t* out, int count);

// Hands the surface to the backend if it changed since the last time. Called
// by the console services before every wait.
void core_present_if_dirty();

// Text rendering, in text.cpp.
void core_reset_text_style();

// The screen in words back to nothing said (words.cpp): at initgraph.
void core_reset_words();
// Says what the program said since its last wait, as one message: called by
// the console services before every wait, and before the screen closes.
void core_words_flush();
// Says at once that a character the user typed (a Unicode code point) has
// no key of code page 437 and was not typed: for a backend's key input.
void core_words_refused(uint32_t code_point);
