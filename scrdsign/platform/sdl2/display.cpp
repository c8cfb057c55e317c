// PLATFORM      SDL2: one resizable window titled "Zentrello" showing the
//               640 x 480 surface at an integer scale, nearest neighbour,
//               black borders around it when the window is larger.
// LIMITATIONS   the surface reaches the window only while the program waits
//               (getch, kbhit, delay) or says it is busy (keepalive), and at
//               most once per display frame.
//               No vertical sync, so a present never blocks on the display.
//               Where a present is slow, frames come less often, so that
//               presents take at most a twentieth of the time. SDL's
//               offscreen and dummy drivers count as no display unless
//               SDL_VIDEODRIVER asked for one of them. On Linux the
//               thread's timer slack is set to 1 ns, for exact delays.
//               OpenGL emulated on the CPU (a virtual display) is passed
//               over for SDL's software renderer, which costs far less.
// CONFIGURATION ZENTRELLO_SCALE=n (1-16) sets the window's scale; by default
//               the largest that fits 90 % of the desktop. A value that is
//               not a whole number from 1 to 16, or a window larger than the
//               desktop, is reported in one line on standard error and
//               replaced (choose_scale). Alt+Enter and F11
//               toggle full screen. SDL_RENDER_DRIVER, when set, is obeyed.
// DEPENDENCIES  SDL2's video subsystem and 2D renderer.
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../core.h"
#include "sdl2.h"

namespace {

struct DisplayState {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;  // streaming, 640 x 480 ARGB8888
    uint64_t last_present_us = 0;    // when the window last got a picture
    uint64_t frame_us = 16667;       // one refresh of the window's display
    uint64_t cost_us = 0;            // running mean of what one present takes, 0 before any
};
DisplayState g_display;

// Presents may take at most this share of the time (1 / kCostShare): where
// a present is slow (a software-rendered virtual display) frames thin out
// rather than stretch the program's delays.
constexpr uint64_t kCostShare = 20;

// SDL's drivers that show nothing anywhere.
bool is_invisible_driver(const char* name) {
    return name && (std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0);
}

void show(const uint8_t* pixels) {
    const uint64_t start = sdl2::now_us();
    void* texels = nullptr;
    int pitch = 0;
    if (pixels && SDL_LockTexture(g_display.texture, nullptr, &texels, &pitch) == 0) {
        for (int y = 0; y < kScreenHeight; ++y) {
            core_to_rgb32(pixels + y * kScreenWidth,
                          reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(texels) + y * pitch),
                          kScreenWidth);
        }
        SDL_UnlockTexture(g_display.texture);
    }
    SDL_SetRenderDrawColor(g_display.renderer, 0, 0, 0, 255);
    SDL_RenderClear(g_display.renderer);  // the borders around the scaled picture
    SDL_RenderCopy(g_display.renderer, g_display.texture, nullptr, nullptr);
    SDL_RenderPresent(g_display.renderer);
    const uint64_t took = sdl2::now_us() - start;
    g_display.cost_us = g_display.cost_us ? (g_display.cost_us * 7 + took) / 8 : took;
    g_display.last_present_us = sdl2::now_us();
}

// True when the renderer draws through OpenGL that the CPU emulates (Mesa's
// llvmpipe or softpipe, as on a virtual display): SDL's own software renderer
// over the X shared-memory framebuffer costs a tenth of that per frame.
bool is_emulated_gl(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0)
        return false;
    using GetString = const unsigned char* (*)(unsigned);
    auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned kGlRenderer = 0x1F01;
    const auto* name =
        get_string ? reinterpret_cast<const char*>(get_string(kGlRenderer)) : nullptr;
    return name && (std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe") ||
                    std::strstr(name, "Software Rasterizer"));
}

// The first renderer SDL offers, unless that is emulated OpenGL and the
// user named no renderer in SDL_RENDER_DRIVER.
SDL_Renderer* create_renderer(SDL_Window* window) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    const char* named = std::getenv("SDL_RENDER_DRIVER");
    if (!renderer || (named && *named) || !is_emulated_gl(renderer)) return renderer;
    SDL_DestroyRenderer(renderer);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    return renderer ? renderer : SDL_CreateRenderer(window, -1, 0);
}

void destroy_all() {
    if (g_display.texture) SDL_DestroyTexture(g_display.texture);
    if (g_display.renderer) SDL_DestroyRenderer(g_display.renderer);
    if (g_display.window) SDL_DestroyWindow(g_display.window);
    g_display = DisplayState{};
    kit::forget_present();
}

}  // namespace

int backend_open() {
    if (g_display.window) return grOk;
    // Without a display SDL would pick a driver that shows nothing, and the
    // program would wait for keys that nobody can type.
    const char* named = std::getenv("SDL_VIDEODRIVER");
    const bool user_named_driver = named && *named;
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // input.cpp catches the stop signals
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return grNotDetected;
    if (!user_named_driver && is_invisible_driver(SDL_GetCurrentVideoDriver())) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return grNotDetected;
    }
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) desktop.w = desktop.h = 0;
    const sdl2::ScaleChoice choice =
        sdl2::choose_scale(std::getenv("ZENTRELLO_SCALE"), desktop.w, desktop.h);
    if (!choice.message.empty()) std::fprintf(stderr, "zentrello: %s\n", choice.message.c_str());
    const int scale = choice.scale;
    g_display.window =
        SDL_CreateWindow("Zentrello", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         kScreenWidth * scale, kScreenHeight * scale, SDL_WINDOW_RESIZABLE);
    if (g_display.window) g_display.renderer = create_renderer(g_display.window);
    if (g_display.renderer) {
        g_display.texture =
            SDL_CreateTexture(g_display.renderer, SDL_PIXELFORMAT_ARGB8888,
                              SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
    }
    if (!g_display.texture) {
        destroy_all();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return grNotDetected;
    }
    SDL_RenderSetLogicalSize(g_display.renderer, kScreenWidth, kScreenHeight);
    SDL_RenderSetIntegerScale(g_display.renderer, SDL_TRUE);
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(g_display.window);
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0) {
        g_display.frame_us = 1000000 / static_cast<uint64_t>(mode.refresh_rate);
    }
#ifdef __linux__
    // The default 50 us of timer slack, paid at every wake-up, would add up
    // over the hundreds of 1 and 2 ms delays of a wipe.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
    SDL_StartTextInput();
    // Black until the core hands over its first picture.
    void* texels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(g_display.texture, nullptr, &texels, &pitch) == 0) {
        std::memset(texels, 0, static_cast<size_t>(pitch) * kScreenHeight);
        SDL_UnlockTexture(g_display.texture);
    }
    show(nullptr);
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

uint64_t sdl2::present_cost_us() {
    return g_display.cost_us;
}

int64_t sdl2::present_due() {
    if (!g_display.window || !kit::present_pending()) return -1;
    const uint64_t now = now_us();
    uint64_t interval = g_display.cost_us * kCostShare;
    if (interval < g_display.frame_us) interval = g_display.frame_us;
    const uint64_t next = g_display.last_present_us + interval;
    if (now < next) return static_cast<int64_t>(next - now);
    // The surface may have changed again since backend_present; showing it
    // as it is now is the newest picture, and the core still owns it.
    show(kit::take_present());
    return -1;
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

sdl2::ScaleChoice sdl2::choose_scale(const char* value, int desktop_w, int desktop_h) {
    const bool known = desktop_w > 0 && desktop_h > 0;
    auto largest_within = [](int w, int h) {
        const int by_width = w / kScreenWidth;
        const int by_height = h / kScreenHeight;
        const int scale = by_width < by_height ? by_width : by_height;
        return scale < 1 ? 1 : (scale > kMaxScale ? kMaxScale : scale);
    };
    // The default leaves a tenth of the desktop for panels and the window's
    // frame; a scale the user asks for only has to fit the desktop itself.
    const int by_default = known ? largest_within(desktop_w * 9 / 10, desktop_h * 9 / 10) : 1;
    const int largest = known ? largest_within(desktop_w, desktop_h) : kMaxScale;
    if (!value || !*value) return {by_default, ""};

    // Digits only: no sign, no spaces, no fraction. Past kMaxScale the
    // number stops growing, so no length of digits overflows.
    int asked = 0;
    for (const char* c = value; *c; ++c) {
        if (*c < '0' || *c > '9') {
            asked = 0;
            break;
        }
        asked = asked * 10 + (*c - '0');
        if (asked > kMaxScale) asked = kMaxScale + 1;
    }
    const std::string quoted = std::string("ZENTRELLO_SCALE=\"") + value + "\"";
    if (asked < 1 || asked > kMaxScale) {
        return {by_default, quoted + " is not a whole number from 1 to " +
                                std::to_string(kMaxScale) + "; using the default scale " +
                                std::to_string(by_default)};
    }
    if (asked <= largest) return {asked, ""};
    // A desktop smaller than 640 x 480 still gets scale 1, the least there is.
    return {largest, quoted + " makes a " + std::to_string(kScreenWidth * asked) + " x " +
                         std::to_string(kScreenHeight * asked) + " window, larger than the " +
                         std::to_string(desktop_w) + " x " + std::to_string(desktop_h) +
                         " desktop; using scale " + std::to_string(largest) + " instead"};
}
