// PLATFORM      Win32: the keyboard through the window's key messages
//               (WM_KEYDOWN, WM_SYSKEYDOWN, and the WM_CHAR that
//               TranslateMessage makes of a press), translated by the shared
//               PC key table (keys.h) and code page 437 table (cp437.h).
// LIMITATIONS   AltGr (which Windows reports as Ctrl+Alt) types the
//               character the layout gives it; a Ctrl+Alt press that types
//               nothing counts as Alt. Dead keys type with the key after
//               them, as the layout composes. Keys pressed while another
//               window has the focus are not seen.
// CONFIGURATION none.
// DEPENDENCIES  USER32; the shared key and code page tables.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

#include "win32.h"

namespace {

// Windows' virtual keys for the PC keys of the shared key table (keys.cpp).
// Virtual keys follow the layout, so a letter is the one its key types. The
// main block's Enter and the keypad's share VK_RETURN (pc_key_of tells them
// apart); with Num Lock off the keypad sends the navigation keys.
// clang-format off
const NativeKey<int32_t> kKeyNames[] = {
    // virtual key      PC key                 run
    {'A',               PcKey::kA,             26},
    {'0',               PcKey::kDigit0,        10},
    {VK_F1,             PcKey::kF1,            12},
    {VK_NUMPAD0,        PcKey::kKeypad0,       10},
    {VK_DECIMAL,        PcKey::kKeypadPeriod,  1},
    {VK_RETURN,         PcKey::kEnter,         1},
    {VK_ESCAPE,         PcKey::kEscape,        1},
    {VK_BACK,           PcKey::kBackspace,     1},
    {VK_TAB,            PcKey::kTab,           1},
    {VK_SPACE,          PcKey::kSpace,         1},
    {VK_UP,             PcKey::kUp,            1},
    {VK_DOWN,           PcKey::kDown,          1},
    {VK_LEFT,           PcKey::kLeft,          1},
    {VK_RIGHT,          PcKey::kRight,         1},
    {VK_HOME,           PcKey::kHome,          1},
    {VK_END,            PcKey::kEnd,           1},
    {VK_PRIOR,          PcKey::kPageUp,        1},
    {VK_NEXT,           PcKey::kPageDown,      1},
    {VK_INSERT,         PcKey::kInsert,        1},
    {VK_DELETE,         PcKey::kDelete,        1},
};
// clang-format on

// A character outside the Basic Multilingual Plane comes as two WM_CHARs.
struct InputState {
    wchar_t high_surrogate = 0;  // the first half, until the second comes
};
InputState g_input;

bool down(int vk) {
    return (GetKeyState(vk) & 0x8000) != 0;
}

// True when a WM_CHAR for the press being handled is waiting: TranslateMessage
// posts it before the press is dispatched.
bool char_follows(HWND window) {
    MSG next;
    return PeekMessageW(&next, window, WM_CHAR, WM_CHAR, PM_NOREMOVE | PM_NOYIELD) != 0;
}

// A press through the shared key table into the kit's typed-character
// filter: only a press that types lets its WM_CHAR through.
void key_down(HWND window, WPARAM vk, LPARAM lparam) {
    const PcKey key = win32::pc_key_of(vk, (lparam & (1 << 24)) != 0);
    const bool repeat = (lparam & (1 << 30)) != 0;  // the key was down before
    KeyMods mods;
    mods.shift = down(VK_SHIFT);
    mods.ctrl = down(VK_CONTROL);
    mods.alt = down(VK_MENU);
    mods.num_lock = (GetKeyState(VK_NUMLOCK) & 1) != 0;
    // AltGr arrives as Ctrl+Alt: where the layout gives the key a character
    // there, the key types it (AltGr+Q is '@' on a German layout).
    const int code =
        mods.ctrl && mods.alt && char_follows(window) ? kKeyText : pc_key_code(key, mods);
    if (code == kKeyFullScreen && !repeat) win32::toggle_full_screen();
    kit::queue_press(code, win32::now_us(), repeat);
}

// One UTF-16 unit of a typed character, to the kit as UTF-8.
void typed(wchar_t unit) {
    wchar_t units[2] = {unit, 0};
    int count = 1;
    if (unit >= 0xD800 && unit < 0xDC00) {
        g_input.high_surrogate = unit;
        return;
    }
    if (unit >= 0xDC00 && unit < 0xE000) {
        if (!g_input.high_surrogate) return;
        units[0] = g_input.high_surrogate;
        units[1] = unit;
        count = 2;
    }
    g_input.high_surrogate = 0;
    char utf8[8] = {};
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, units, count, utf8, sizeof utf8 - 1, nullptr, nullptr);
    if (n <= 0) return;
    utf8[n] = '\0';
    kit::queue_text(utf8, win32::now_us());
}

// --- [TEXT] -------------------------------------------------------------------

// The program's standard output while the graphics error is shown: the
// write end of a pipe whose read end is kept here, and where the output
// went before (a console, a file, or nothing for a program started from
// the desktop).
struct TextState {
    HANDLE kept = nullptr;      // the read end of the pipe that holds the output
    HANDLE original = nullptr;  // standard output before, or null
};
TextState g_text;

}  // namespace

PcKey win32::pc_key_of(WPARAM vk, bool extended) {
    if (vk == VK_RETURN && extended) return PcKey::kKeypadEnter;
    return pc_key_of_native(kKeyNames, static_cast<int32_t>(vk));
}

bool win32::key_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            // Alt+F4 stays the system's way to close the window.
            if (message == WM_SYSKEYDOWN && wparam == VK_F4) return false;
            key_down(window, wparam, lparam);
            return true;
        case WM_CHAR:
        case WM_SYSCHAR:
            typed(static_cast<wchar_t>(wparam));
            return true;  // no menu to open, no beep
        case WM_SYSKEYUP:
            return wparam != VK_F4;  // a lone Alt or F10 opens no system menu
        default:
            return false;
    }
}

HANDLE win32::parent_console() {
    static HANDLE console = INVALID_HANDLE_VALUE;  // not looked for yet
    if (console == INVALID_HANDLE_VALUE) {
        console = nullptr;
        if (AttachConsole(ATTACH_PARENT_PROCESS)) {
            HANDLE out =
                CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
            if (out != INVALID_HANDLE_VALUE) console = out;
        }
    }
    return console;
}

void win32::say(const std::string& line) {
    HANDLE to = GetStdHandle(STD_ERROR_HANDLE);
    if (to == nullptr || to == INVALID_HANDLE_VALUE) to = parent_console();
    if (to == nullptr) return;
    const std::string text = line + "\r\n";
    DWORD put = 0;
    WriteFile(to, text.data(), static_cast<DWORD>(text.size()), &put, nullptr);
}

void win32::keep_standard_output() {
    if (g_text.kept) return;
    HANDLE read_end = nullptr, write_end = nullptr;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, FALSE};
    if (!CreatePipe(&read_end, &write_end, &inherit, 1 << 16)) return;
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(write_end), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(read_end);
        CloseHandle(write_end);
        return;
    }
    std::fflush(stdout);
    HANDLE original = GetStdHandle(STD_OUTPUT_HANDLE);
    if (original != INVALID_HANDLE_VALUE && original != nullptr) {
        DuplicateHandle(GetCurrentProcess(), original, GetCurrentProcess(), &g_text.original, 0,
                        FALSE, DUPLICATE_SAME_ACCESS);
    } else {
        g_text.original = win32::parent_console();
    }
    _dup2(fd, _fileno(stdout));
    _close(fd);
    g_text.kept = read_end;
}

// The program's text (the graphics error) in a message box, for a program
// started from the desktop has no console; where it had somewhere to
// write (a console, a file, a pipe), the text goes there too. Closing the
// box is the key.
int win32::text_getch() {
    std::string text;
    if (g_text.kept) {
        std::fflush(stdout);
        DWORD waiting = 0;
        char block[512];
        while (PeekNamedPipe(g_text.kept, nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0) {
            DWORD got = 0;
            if (!ReadFile(g_text.kept, block, sizeof block, &got, nullptr) || got == 0) break;
            text.append(block, got);
        }
        if (g_text.original && !text.empty()) {
            DWORD put = 0;
            WriteFile(g_text.original, text.data(), static_cast<DWORD>(text.size()), &put, nullptr);
        }
    }
    if (text.empty()) return 0;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    MessageBoxA(nullptr, text.c_str(), "Zentrello", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
    return '\r';
}
