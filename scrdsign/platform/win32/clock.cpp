// PLATFORM      Win32: the performance counter for time; delays and key
//               waits sleep in MsgWaitForMultipleObjectsEx on a waitable
//               timer, so messages (keys, repaints, a close) are taken in
//               while they last, at about no CPU.
// LIMITATIONS   the timer is a high-resolution one where Windows has them
//               (Windows 10 1803 and later); elsewhere the system timer's
//               period is asked down to 1 ms. Either way a wake-up may come
//               late: a run of delays is paced from the first one's due time
//               (the kit's pacing), so the wipe keeps its 585 ms even where
//               each wake-up waits for a coarse timer tick.
// CONFIGURATION none.
// DEPENDENCIES  KERNEL32 (counter, timer), USER32 (messages), WINMM
//               (timeBeginPeriod); the backend kit (kit.h).
#include <cstdlib>

#include "win32.h"

namespace {

struct ClockState {
    HANDLE timer = nullptr;  // the waitable timer of every timed wait; made at the first
    uint64_t frequency = 0;  // performance counter ticks per second
};
ClockState g_clock;

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

HANDLE timer() {
    if (!g_clock.timer) {
        g_clock.timer = CreateWaitableTimerExW(
            nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
        if (!g_clock.timer) {
            g_clock.timer = CreateWaitableTimerW(nullptr, FALSE, nullptr);
            timeBeginPeriod(1);
        }
    }
    return g_clock.timer;
}

// Sleeps until a message arrives or `wait_us` passes (kit::kForever: no
// limit), then takes in every message waiting.
void wait_messages(uint64_t wait_us) {
    HANDLE handles[1] = {nullptr};
    DWORD count = 0;
    if (wait_us != kit::kForever) {
        LARGE_INTEGER due;
        due.QuadPart = -static_cast<LONGLONG>(wait_us * 10);  // relative, in 100 ns
        handles[0] = timer();
        if (handles[0] && SetWaitableTimer(handles[0], &due, 0, nullptr, nullptr, FALSE)) count = 1;
    }
    const DWORD timeout =
        count || wait_us == kit::kForever ? INFINITE : static_cast<DWORD>(wait_us / 1000);
    MsgWaitForMultipleObjectsEx(count, handles, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (count) CancelWaitableTimer(handles[0]);
    win32::pump_messages();
}

void poll() {
    if (!win32::display_open()) return;
    win32::pump_messages();
    win32::present_due();
}

void wait_until(uint64_t deadline) {
    const uint64_t now = win32::now_us();
    // A deferred picture may call for an earlier wake-up (kit::frame_wake_us).
    const uint64_t wake = win32::display_open() ? kit::frame_wake_us(now, deadline) : deadline;
    if (wake != kit::kForever && now >= wake) return;
    wait_messages(wake == kit::kForever ? kit::kForever : wake - now);
}

}  // namespace

uint64_t win32::now_us() {
    LARGE_INTEGER count;
    if (!g_clock.frequency) {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        g_clock.frequency = static_cast<uint64_t>(frequency.QuadPart);
    }
    QueryPerformanceCounter(&count);
    const uint64_t ticks = static_cast<uint64_t>(count.QuadPart);
    // Whole seconds and the rest apart, so that no product overflows.
    return ticks / g_clock.frequency * 1000000 +
           ticks % g_clock.frequency * 1000000 / g_clock.frequency;
}

void win32::pump_messages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) std::exit(0);
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Pictures reach the window in the poll and the waits; a busy program's
// turn is one poll.
const kit::Port kit::kPort = {
    {win32::now_us, poll, wait_until}, nullptr, nullptr, win32::text_getch, nullptr};
