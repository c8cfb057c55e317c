// PLATFORM      SDL2: one resizable window titled "Zentrello" showing the
//               640 x 480 surface at an integer scale, nearest neighbour,
//               centred, black borders around it when the window is larger.
// LIMITATIONS   the surface reaches the window only while the program waits
//               (getch, kbhit, delay) or says it is busy (keepalive), paced
//               by the kit's frames: steadily at most once per display
//               refresh, presents taking at most a twentieth of the time,
//               and a few frames at once after a pause. Pictures go straight
//               into the window's own framebuffer (SDL's window surface:
//               shared memory on X11), with no renderer and no OpenGL; only
//               the rows that changed are converted and sent. No vertical
//               sync, so a present never blocks on the display. SDL's
//               offscreen and dummy drivers count as no display unless
//               SDL_VIDEODRIVER asked for one of them. On Linux the thread's
//               timer slack is set to 1 ns, for exact delays.
// CONFIGURATION ZENTRELLO_SCALE=n (1-16) sets the window's scale; by default
//               the largest that fits 90 % of the desktop. A value that is
//               not a whole number from 1 to 16, or a window larger than the
//               desktop, is reported in one line on standard error and
//               replaced (kit::choose_scale). Alt+Enter and F11 toggle full
//               screen. SDL_FRAMEBUFFER_ACCELERATION, when set, is obeyed; a
//               video driver without a framebuffer of its own (Wayland's)
//               gets one drawn through a renderer.
// DEPENDENCIES  SDL2's video subsystem and window surface.
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../core.h"
#include "sdl2.h"

namespace {

// Where the picture lies in the window's framebuffer.
struct Layout {
    SDL_Surface* surface =
        nullptr;            // the window's framebuffer, owned by SDL; null before the first
    int w = 0, h = 0;       // its size when laid out
    int scale = 1;          // window pixels a surface pixel, each way
    int left = 0, top = 0;  // the picture's top left corner; negative when clipped
    bool direct = false;    // the framebuffer holds 0x00RRGGBB, as core_to_rgb32 writes
};

struct DisplayState {
    SDL_Window* window = nullptr;
    Layout layout;
    std::vector<uint32_t> line;  // one row of the picture, scaled, as 0x00RRGGBB
    uint32_t rgb[kScreenWidth];  // one row of the surface as 0x00RRGGBB
};
DisplayState g_display;

// SDL's drivers that show nothing anywhere.
bool is_invisible_driver(const char* name) {
    return name && (std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0);
}

bool is_set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// Leaves Wayland's driver out of SDL's tries when no Wayland server can be
// reached (no WAYLAND_DISPLAY, and no XDG_RUNTIME_DIR for its default
// socket): Wayland's library would otherwise print a line of its own on
// standard error before the program's graphics error. The drivers that
// show nothing are left out too; the rest keep SDL's order.
void skip_unreachable_wayland() {
    if (is_set("WAYLAND_DISPLAY") || is_set("XDG_RUNTIME_DIR")) return;
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* name = SDL_GetVideoDriver(i);
        if (!name || std::strcmp(name, "wayland") == 0 || is_invisible_driver(name)) continue;
        drivers += (drivers.empty() ? "" : ",") + std::string(name);
    }
    if (!drivers.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

// The cause of a failed start, in one line on standard error beside the
// graphics error on standard output, where it is known; grNotDetected.
int no_display() {
    if (!is_set("DISPLAY") && !is_set("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "zentrello: no display: DISPLAY and WAYLAND_DISPLAY are unset\n");
    } else if (is_set("DISPLAY") && !is_set("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "zentrello: the display DISPLAY=%s cannot be opened\n",
                     std::getenv("DISPLAY"));
    }
    return grNotDetected;
}

// Lays the picture out in a framebuffer that is new or has changed size, and
// paints the borders black. False when the window has no framebuffer.
bool lay_out(SDL_Surface* surface) {
    Layout& l = g_display.layout;
    l.surface = surface;
    l.w = surface->w;
    l.h = surface->h;
    l.scale = std::clamp(std::min(l.w / kScreenWidth, l.h / kScreenHeight), 1, kit::kMaxScale);
    l.left = (l.w - kScreenWidth * l.scale) / 2;
    l.top = (l.h - kScreenHeight * l.scale) / 2;
    const SDL_PixelFormat* f = surface->format;
    l.direct =
        f->BytesPerPixel == 4 && f->Rmask == 0xFF0000 && f->Gmask == 0xFF00 && f->Bmask == 0xFF;
    g_display.line.assign(static_cast<size_t>(kScreenWidth) * l.scale, 0);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    return true;
}

// Converts surface row `y` and writes it, scaled and clipped, into the
// framebuffer's rows.
void put_row(const uint8_t* pixels, int y) {
    const Layout& l = g_display.layout;
    core_to_rgb32(pixels + y * kScreenWidth, g_display.rgb, kScreenWidth);
    uint32_t* line = g_display.line.data();
    if (l.scale == 1) {
        std::memcpy(line, g_display.rgb, sizeof g_display.rgb);
    } else {
        for (int x = 0; x < kScreenWidth; ++x)
            std::fill_n(line + x * l.scale, l.scale, g_display.rgb[x]);
    }
    // The visible part of the scaled row, in window columns.
    const int from = std::max(0, l.left), to = std::min(l.w, l.left + kScreenWidth * l.scale);
    if (from >= to) return;
    const uint32_t* visible = line + (from - l.left);
    const int width = to - from;
    for (int k = 0; k < l.scale; ++k) {
        const int wy = l.top + y * l.scale + k;
        if (wy < 0 || wy >= l.h) continue;
        auto* row = static_cast<uint8_t*>(l.surface->pixels) + wy * l.surface->pitch;
        if (l.direct) {
            std::memcpy(row + from * 4, visible, static_cast<size_t>(width) * 4);
        } else {
            SDL_ConvertPixels(width, 1, SDL_PIXELFORMAT_RGB888, visible, width * 4,
                              l.surface->format->format,
                              row + from * l.surface->format->BytesPerPixel, l.surface->pitch);
        }
    }
}

// Puts the rows of the surface that changed into the window (the kit's
// show): the whole window when its framebuffer is new or resized, or when
// every row changed (the first picture, an exposed window), else only the
// band of window rows that holds the changed ones.
void show(const uint8_t* pixels, kit::Rows changed) {
    SDL_Surface* surface = SDL_GetWindowSurface(g_display.window);
    if (!surface) return;
    Layout& l = g_display.layout;
    const bool fresh = surface != l.surface || surface->w != l.w || surface->h != l.h;
    if (fresh) {
        lay_out(surface);
        changed = {0, kScreenHeight};
    }
    if (changed.count == 0) return;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    for (int y = changed.first; y < changed.first + changed.count; ++y) put_row(pixels, y);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (changed.count == kScreenHeight) {
        SDL_UpdateWindowSurface(g_display.window);
        return;
    }
    const int top = std::max(0, l.top + changed.first * l.scale);
    const int bottom = std::min(l.h, l.top + (changed.first + changed.count) * l.scale);
    if (top >= bottom) return;
    const SDL_Rect band = {0, top, l.w, bottom - top};
    SDL_UpdateWindowSurfaceRects(g_display.window, &band, 1);
}

// The window at `scale` and its framebuffer; null when either cannot be had.
SDL_Surface* create_window(int scale) {
    g_display.window =
        SDL_CreateWindow("Zentrello", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         kScreenWidth * scale, kScreenHeight * scale, SDL_WINDOW_RESIZABLE);
    return g_display.window ? SDL_GetWindowSurface(g_display.window) : nullptr;
}

void destroy_all() {
    if (g_display.window) SDL_DestroyWindow(g_display.window);
    g_display.window = nullptr;
    g_display.layout = Layout{};
    kit::forget_present();
}

}  // namespace

int backend_open() {
    if (g_display.window) return grOk;
    // Without a display SDL would pick a driver that shows nothing, and the
    // program would wait for keys that nobody can type.
    const char* named = std::getenv("SDL_VIDEODRIVER");
    const bool user_named_driver = named && *named;
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // input.cpp catches the stop signals
    // The system's own framebuffer for the window (shared memory on X11),
    // never one drawn through a renderer: a renderer would first try OpenGL,
    // which a virtual display emulates on the CPU at the cost of a context and
    // its libraries, for pictures that need no more than a copy.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    if (!user_named_driver) skip_unreachable_wayland();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return no_display();
    if (!user_named_driver && is_invisible_driver(SDL_GetCurrentVideoDriver())) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return no_display();
    }
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) desktop.w = desktop.h = 0;
    const kit::ScaleChoice choice =
        kit::choose_scale(std::getenv("ZENTRELLO_SCALE"), desktop.w, desktop.h);
    if (!choice.message.empty()) std::fprintf(stderr, "zentrello: %s\n", choice.message.c_str());
    SDL_Surface* surface = create_window(choice.scale);
    if (!surface && !std::getenv("SDL_FRAMEBUFFER_ACCELERATION")) {
        // A video driver without a framebuffer of its own (Wayland's) gives
        // the window one drawn through a renderer after all. SDL decides
        // once per start of its video subsystem.
        destroy_all();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1", SDL_HINT_DEFAULT);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return grNotDetected;
        surface = create_window(choice.scale);
    }
    if (!surface) {
        destroy_all();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return grNotDetected;
    }
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(g_display.window);
    uint64_t refresh_us = 0;
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0) {
        refresh_us = 1000000 / static_cast<uint64_t>(mode.refresh_rate);
    }
    kit::frames_open(refresh_us);
#ifdef __linux__
    // The default 50 us of timer slack, paid at every wake-up, would add up
    // over the hundreds of 1 and 2 ms delays of a wipe.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
    SDL_StartTextInput();
    // Black until the core hands over its first picture, which the frame
    // pacing never holds back.
    lay_out(surface);
    SDL_UpdateWindowSurface(g_display.window);
    sdl2::catch_stop_signals();
    return grOk;
}

void backend_close() {
    if (!g_display.window) return;
    SDL_StopTextInput();
    destroy_all();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    sdl2::release_stop_signals();
}

bool sdl2::display_open() {
    return g_display.window != nullptr;
}

int64_t sdl2::present_due() {
    if (!g_display.window) return -1;
    return kit::show_when_due(kit::kPort.waits, show);
}

void sdl2::display_handle_window_event(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
            // The window lost its picture or changed size: show it again at
            // the next frame.
            kit::present_again();
            break;
        default:
            break;
    }
}

void sdl2::toggle_full_screen() {
    if (!g_display.window) return;
    const bool full = (SDL_GetWindowFlags(g_display.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(g_display.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    kit::present_again();
}
