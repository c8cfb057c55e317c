// PLATFORM      Win32: what the backend's own files share, and the pure key
//               translation that tests reach without a window.
// LIMITATIONS   one window, one thread; only display.cpp, input.cpp,
//               clock.cpp and sound.cpp include this header, and the tests of
//               the translation.
// CONFIGURATION none here; see display.cpp (ZENTRELLO_SCALE).
// DEPENDENCIES  the Windows API (USER32, GDI32, KERNEL32, WINMM).
#pragma once

#include <windows.h>
// After windows.h, whose types it uses: waveOut and the timer period.
#include <mmsystem.h>

#include <cstdint>
#include <string>

#include "backend.h"
#include "keys.h"
#include "kit.h"

namespace win32 {

// --- Key translation (input.cpp) ------------------------------------------

// The PcKey of a virtual-key code; `extended` is bit 24 of the key
// message's lParam, which tells the main block's Enter and arrows from the
// keypad's.
PcKey pc_key_of(WPARAM vk, bool extended);

// Takes a keyboard message into the key queue: WM_KEYDOWN and WM_SYSKEYDOWN
// through the shared PC key table, WM_CHAR and WM_SYSCHAR as the text of
// the press before it when that press types. True when the message was
// the backend's (the window procedure then returns 0).
bool key_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// --- Shared between the backend's files --------------------------------------

// Microseconds on the performance counter (clock.cpp).
uint64_t now_us();

// Takes in every message waiting, without blocking (clock.cpp). Closing
// the window and the end of the session end the process here, with exit
// code 0.
void pump_messages();

// Window side (display.cpp).
bool display_open();
// Puts the latest surface in the window if it changed and the display frame
// allows it now; returns the microseconds until a deferred picture is due,
// or -1 when nothing waits to be shown.
int64_t present_due();
void toggle_full_screen();

// A program started from a console window, which a desktop program does
// not get as its standard handles: that console, written to through
// CONOUT$, or null where there is none (input.cpp).
HANDLE parent_console();
// Writes one line for the user (the scale's message) to standard error,
// or where that is nothing, to the console the program was started from.
void say(const std::string& line);

// The graphics error's key (input.cpp): the text the program printed is
// shown in a message box, and on the console too when there is one.
int text_getch();
// Called when the window cannot be opened: from then on the program's
// standard output is kept for text_getch's message box (input.cpp).
void keep_standard_output();

}  // namespace win32
