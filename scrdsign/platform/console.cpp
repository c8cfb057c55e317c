// Keys, delays, tones and the busy program's keepalive over the backend
// contract, plus the text-mode key read used before graphics starts (the
// graphics error path).
#include "console.h"

#include <termios.h>
#include <unistd.h>

#include "backend.h"
#include "core.h"

namespace {

// Reads one byte from a terminal on standard input without echo or line
// buffering. Standard input that is not a terminal is not read at all, so a
// pipe or /dev/null can never make the program wait.
int text_mode_getch() {
    if (!isatty(STDIN_FILENO)) return 0;
    termios saved;
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return 0;
    termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    unsigned char byte = 0;
    const ssize_t got = read(STDIN_FILENO, &byte, 1);
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    return got == 1 ? byte : 0;
}

}  // namespace

int getch() {
    if (!g_platform.graphics_on) return text_mode_getch();
    if (g_platform.pending_scan >= 0) {
        const int scan = g_platform.pending_scan;
        g_platform.pending_scan = -1;
        return scan;
    }
    core_present_if_dirty();
    const int key = backend_read_key();
    if (key >= kKeyExtended) {
        g_platform.pending_scan = key - kKeyExtended;
        return 0;
    }
    return key & 0xFF;
}

int kbhit() {
    if (!g_platform.graphics_on) return 0;
    if (g_platform.pending_scan >= 0) return 1;
    core_present_if_dirty();
    return backend_key_ready() ? 1 : 0;
}

void delay(unsigned ms) {
    core_present_if_dirty();
    backend_sleep_ms(ms);
}

void keepalive() {
    KeepaliveState& k = g_platform.keepalive;
    if (k.countdown > 1) {
        --k.countdown;
        return;
    }
    // Aim at about one clock reading a millisecond: a call may stand for one
    // short line or for a 64 KiB block, so the stride follows what the calls
    // cost, within its bounds.
    const uint32_t now = backend_clock_ms();
    const uint32_t since = now - k.read_ms;
    k.read_ms = now;
    if (k.stride < kKeepaliveMinStride) {
        k.stride = kKeepaliveMinStride;
    } else if (since == 0 && k.stride < kKeepaliveMaxStride) {
        k.stride *= 2;
    } else if (since > 1 && k.stride > kKeepaliveMinStride) {
        k.stride /= 2;
    }
    k.countdown = k.stride;
    if (!g_platform.graphics_on || now - k.serviced_ms < kKeepaliveFrameMs) return;
    k.serviced_ms = now;
    core_present_if_dirty();
    backend_service();
}

void sound(unsigned hz) {
    backend_tone(hz);
}
void nosound() {
    backend_tone(0);
}
