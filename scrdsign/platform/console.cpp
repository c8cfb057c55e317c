// Keys, delays, tones and the busy program's keepalive over the backend
// contract, the text-mode key read of the graphics error path included.
#include "console.h"

#include "backend.h"
#include "core.h"

namespace {
// A backend key as getch gives it: an extended key's 0 now, its scan code
// owed to the next call.
int first_code(int key) {
    if (key >= kKeyExtended) {
        g_platform.pending_scan = key - kKeyExtended;
        return 0;
    }
    return key & 0xFF;
}

// Before every wait: the screen as drawn is shown, and what it says is said.
void show_and_say() {
    core_present_if_dirty();
    core_words_flush();
}
}  // namespace

int getch() {
    if (!g_platform.graphics_on) return backend_text_getch();
    if (g_platform.pending_scan >= 0) {
        const int scan = g_platform.pending_scan;
        g_platform.pending_scan = -1;
        return scan;
    }
    show_and_say();
    return first_code(backend_read_key());
}

int getch_fresh(unsigned shown_ms) {
    if (!g_platform.graphics_on) return backend_text_getch();
    g_platform.pending_scan = -1;
    show_and_say();
    return first_code(backend_read_fresh_key(g_platform.presented_ms + shown_ms));
}

int kbhit() {
    if (!g_platform.graphics_on) return 0;
    if (g_platform.pending_scan >= 0) return 1;
    show_and_say();
    return backend_key_ready() ? 1 : 0;
}

void delay(unsigned ms) {
    show_and_say();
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
    show_and_say();
    backend_service();
}

void sound(unsigned hz) {
    backend_tone(hz);
}
void nosound() {
    backend_tone(0);
}
