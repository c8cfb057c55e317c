// PLATFORM      Win32: one resizable window titled "Zentrello" showing the
//               640 x 480 surface at a whole scale with GDI's StretchDIBits,
//               nearest neighbour, black borders around it when the window
//               is larger.
// LIMITATIONS   the surface reaches the window only while the program waits
//               (getch, kbhit, delay) or says it is busy (keepalive), and at
//               most once per display refresh; GDI never waits for the
//               vertical sync, so a present never blocks. The program is
//               per-monitor DPI aware through its manifest, so Windows never
//               stretches (and blurs) the window; a move to a monitor of
//               another DPI keeps the scale chosen at the start.
// CONFIGURATION ZENTRELLO_SCALE=n (1-16) sets the window's scale; by default
//               the largest that fits 90 % of the monitor's work area (the
//               kit's rule, kit::choose_scale). Alt+Enter and F11 toggle full screen.
// DEPENDENCIES  USER32 (the window), GDI32 (the picture).
#include <cstdlib>
#include <cstring>
#include <vector>

#include "../core.h"
#include "win32.h"

namespace {

// The window and its picture. Owned here from backend_open to backend_close.
struct DisplayState {
    HWND window = nullptr;
    int scale = 1;                   // screen pixels per surface pixel
    std::vector<uint32_t> bits;      // 640 x 480 BGRX, top row first: what the window shows
    BITMAPINFO info = {};            // describes `bits` to StretchDIBits
    uint64_t last_present_us = 0;    // when the window last got a picture
    uint64_t frame_us = 16667;       // one refresh of the window's monitor
    bool full_screen = false;        // the window covers its monitor without a frame
    WINDOWPLACEMENT placement = {};  // the framed window's place, while full screen
};
DisplayState g_display;

constexpr wchar_t kClassName[] = L"Zentrello";
constexpr DWORD kFramedStyle = WS_OVERLAPPEDWINDOW;

// The surface, scaled and centred in the client area; the rest black.
void paint(HDC dc) {
    RECT client;
    GetClientRect(g_display.window, &client);
    const int w = client.right, h = client.bottom;
    int scale = w / kScreenWidth < h / kScreenHeight ? w / kScreenWidth : h / kScreenHeight;
    if (scale < 1) scale = 1;
    const int pw = kScreenWidth * scale, ph = kScreenHeight * scale;
    const int x = (w - pw) / 2, y = (h - ph) / 2;
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    const RECT borders[] = {
        {0, 0, w, y}, {0, y + ph, w, h}, {0, y, x, y + ph}, {x + pw, y, w, y + ph}};
    for (const RECT& border : borders)
        if (border.right > border.left && border.bottom > border.top) FillRect(dc, &border, black);
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, x, y, pw, ph, 0, 0, kScreenWidth, kScreenHeight, g_display.bits.data(),
                  &g_display.info, DIB_RGB_COLORS, SRCCOPY);
}

// Converts the rows of the surface that changed (the kit's show) and puts
// the picture in the window.
void show(const uint8_t* pixels, kit::Rows changed) {
    for (int y = changed.first; y < changed.first + changed.count; ++y)
        core_to_rgb32(pixels + y * kScreenWidth, g_display.bits.data() + y * kScreenWidth,
                      kScreenWidth);
    HDC dc = GetDC(g_display.window);
    paint(dc);
    ReleaseDC(g_display.window, dc);
    GdiFlush();
}

// Windows 10's DPI-aware measures of a window, looked up when first needed
// rather than imported, so that an older Windows, which lacks them, still
// starts the program (and measures frames at the system's DPI).
struct DpiCalls {
    UINT(WINAPI* dpi_for_window)(HWND) = nullptr;
    BOOL(WINAPI* adjust_for_dpi)(RECT*, DWORD, BOOL, DWORD, UINT) = nullptr;
};

template <typename Call>
void look_up(HMODULE module, const char* name, Call& call) {
    // Through void (*)(), which a function pointer of any type converts to.
    call = reinterpret_cast<Call>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

const DpiCalls& dpi_calls() {
    static const DpiCalls calls = [] {
        DpiCalls found;
        if (HMODULE user32 = GetModuleHandleW(L"user32.dll")) {
            look_up(user32, "GetDpiForWindow", found.dpi_for_window);
            look_up(user32, "AdjustWindowRectExForDpi", found.adjust_for_dpi);
        }
        return found;
    }();
    return calls;
}

// The framed window's outer size for a client area of `width` x `height`
// physical pixels: measured at the window's own DPI (its monitor's) where
// Windows can tell it, otherwise at the system's.
SIZE framed_size(HWND window, int width, int height) {
    RECT frame = {0, 0, width, height};
    const DpiCalls& calls = dpi_calls();
    const UINT dpi = calls.dpi_for_window ? calls.dpi_for_window(window) : 0;
    if (dpi == 0 || !calls.adjust_for_dpi ||
        !calls.adjust_for_dpi(&frame, kFramedStyle, FALSE, 0, dpi))
        AdjustWindowRectEx(&frame, kFramedStyle, FALSE, 0);
    return SIZE{frame.right - frame.left, frame.bottom - frame.top};
}

// The work area of the monitor the window will open on (the primary one),
// in physical pixels since the program is DPI aware.
RECT work_area() {
    RECT area = {0, 0, 0, 0};
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor))
        area = monitor.rcWork;
    return area;
}

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (win32::key_message(window, message, wparam, lparam)) return 0;
    switch (message) {
        case WM_CLOSE:
            // Closing the window ends the run at once, as a finished run
            // does: exit code 0, and the atexit handlers remove what the
            // generator has in flight.
            std::exit(0);
        case WM_QUERYENDSESSION:
            return TRUE;
        case WM_ENDSESSION:
            if (wparam) std::exit(0);  // Windows is logging off or shutting down
            return 0;
        case WM_ERASEBKGND:
            return 1;  // paint() covers every pixel
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            paint(dc);
            EndPaint(window, &ps);
            return 0;
        }
        case WM_GETMINMAXINFO: {
            // A framed window is never dragged smaller than the picture at
            // scale 1, so no part of it is ever cut off. (Full screen, the
            // window is its monitor, whatever that measures.)
            if (g_display.full_screen) return DefWindowProcW(window, message, wparam, lparam);
            const SIZE smallest = framed_size(window, kScreenWidth, kScreenHeight);
            auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
            limits->ptMinTrackSize.x = smallest.cx;
            limits->ptMinTrackSize.y = smallest.cy;
            return 0;
        }
        case WM_DPICHANGED: {
            // Windows suggests where the window goes on the new monitor.
            const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
            if (!g_display.full_screen)
                SetWindowPos(window, nullptr, suggested->left, suggested->top,
                             suggested->right - suggested->left, suggested->bottom - suggested->top,
                             SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        default:
            return DefWindowProcW(window, message, wparam, lparam);
    }
}

}  // namespace

int backend_open() {
    if (g_display.window) return grOk;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof window_class;
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = window_proc;
    window_class.hInstance = instance;
    // The program's icon is resource 1 (packaging/windows/zentrello.rc).
    window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    window_class.lpszClassName = kClassName;
    if (!RegisterClassExW(&window_class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        win32::keep_standard_output();
        return grNotDetected;
    }

    const RECT area = work_area();
    const int area_w = area.right - area.left, area_h = area.bottom - area.top;
    const kit::ScaleChoice choice =
        kit::choose_scale(std::getenv("ZENTRELLO_SCALE"), area_w, area_h, "work area");
    if (!choice.message.empty()) win32::say("zentrello: " + choice.message);
    g_display.scale = choice.scale;
    // Centred in the work area. Before the window exists its frame can only
    // be measured at the system's DPI; once it does, at its own, and the
    // window is sized and centred again before it shows.
    const int client_w = kScreenWidth * choice.scale, client_h = kScreenHeight * choice.scale;
    auto centred = [&area, area_w, area_h](SIZE size) {
        return POINT{area_w > size.cx ? area.left + (area_w - size.cx) / 2 : area.left,
                     area_h > size.cy ? area.top + (area_h - size.cy) / 2 : area.top};
    };
    const SIZE guess = framed_size(nullptr, client_w, client_h);
    const POINT at = centred(guess);
    g_display.window = CreateWindowExW(0, kClassName, L"Zentrello", kFramedStyle, at.x, at.y,
                                       guess.cx, guess.cy, nullptr, nullptr, instance, nullptr);
    if (!g_display.window) {
        win32::keep_standard_output();
        return grNotDetected;
    }
    const SIZE size = framed_size(g_display.window, client_w, client_h);
    if (size.cx != guess.cx || size.cy != guess.cy) {
        const POINT moved = centred(size);
        SetWindowPos(g_display.window, nullptr, moved.x, moved.y, size.cx, size.cy,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }

    g_display.bits.assign(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);  // black
    BITMAPINFOHEADER& header = g_display.info.bmiHeader;
    header.biSize = sizeof header;
    header.biWidth = kScreenWidth;
    header.biHeight = -kScreenHeight;  // top row first
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    const int refresh = GetDeviceCaps(screen, VREFRESH);
    ReleaseDC(nullptr, screen);
    kit::frames_open(refresh > 1 ? 1000000 / static_cast<uint64_t>(refresh) : 0);

    // Black until the core hands over its first picture, which the frame
    // pacing never holds back.
    ShowWindow(g_display.window, SW_SHOWNORMAL);
    SetForegroundWindow(g_display.window);
    UpdateWindow(g_display.window);
    return grOk;
}

void backend_close() {
    if (!g_display.window) return;
    DestroyWindow(g_display.window);
    g_display = DisplayState{};
    kit::forget_present();
}

bool win32::display_open() {
    return g_display.window != nullptr;
}

int64_t win32::present_due() {
    if (!g_display.window) return -1;
    return kit::show_when_due(kit::kPort.waits, show);
}

void win32::toggle_full_screen() {
    HWND window = g_display.window;
    if (!window) return;
    if (!g_display.full_screen) {
        MONITORINFO monitor = {};
        monitor.cbSize = sizeof monitor;
        g_display.placement.length = sizeof g_display.placement;
        if (!GetWindowPlacement(window, &g_display.placement) ||
            !GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor))
            return;
        const RECT& m = monitor.rcMonitor;
        SetWindowLongPtrW(window, GWL_STYLE, WS_POPUP | WS_VISIBLE);
        SetWindowPos(window, HWND_TOP, m.left, m.top, m.right - m.left, m.bottom - m.top,
                     SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
        g_display.full_screen = true;
    } else {
        SetWindowLongPtrW(window, GWL_STYLE, kFramedStyle | WS_VISIBLE);
        SetWindowPlacement(window, &g_display.placement);
        SetWindowPos(window, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
        g_display.full_screen = false;
    }
    InvalidateRect(window, nullptr, FALSE);
    kit::present_again();
}
