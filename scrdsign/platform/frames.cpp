// The backend kit's side of a screen whose pictures cost time (kit.h): when
// the next frame may go, what frames cost, and the scale a window opens at.
#include <algorithm>

#include "core.h"
#include "kit.h"

namespace {

// The frames of the open screen, on the backend's clock.
struct FrameState {
    uint64_t refresh_us = kit::kDefaultRefreshUs;  // one refresh of the screen's display
    uint64_t next_us = 0;  // when the next frame is due at the steady pace; 0: at once
    uint64_t cost_us = 0;  // running mean of what one present takes, 0 before any
    int presents = 0;      // pictures put on the screen since it opened
};
FrameState g_frames;

// The steady pace: one refresh, or longer where presents are slow.
uint64_t interval_us() {
    return std::max(g_frames.refresh_us, g_frames.cost_us * kit::kCostShare);
}

}  // namespace

namespace kit {

void frames_open(uint64_t refresh_us) {
    g_frames = FrameState{};
    if (refresh_us > 0) g_frames.refresh_us = refresh_us;
}

uint64_t frame_wait_us(uint64_t now_us) {
    // The frames of a burst run ahead of the steady pace by up to
    // kFrameBurst - 1 intervals; after a pause the pace has fallen behind
    // the clock, so the burst is there again.
    const uint64_t ahead = static_cast<uint64_t>(kFrameBurst - 1) * interval_us();
    const uint64_t earliest = g_frames.next_us > ahead ? g_frames.next_us - ahead : 0;
    return now_us >= earliest ? 0 : earliest - now_us;
}

uint64_t frame_cost_us() {
    return g_frames.cost_us;
}

int64_t show_when_due(const Waits& waits, void (*show)(const uint8_t* pixels, Rows changed)) {
    if (!present_pending()) return -1;
    const uint64_t start = waits.now_us();
    const uint64_t wait = frame_wait_us(start);
    if (wait > 0) return static_cast<int64_t>(wait);
    // The surface may have changed again since it was handed over; showing
    // it as it is now is the newest picture, and the core still owns it.
    Rows changed = {0, 0};
    const uint8_t* pixels = take_present(&changed);
    show(pixels, changed);
    const uint64_t took = waits.now_us() - start;
    // The first present sets the screen up and says little of the rest.
    if (g_frames.presents++ > 0) {
        g_frames.cost_us = g_frames.cost_us ? (g_frames.cost_us * 7 + took) / 8 : took;
    }
    g_frames.next_us = std::max(g_frames.next_us, start) + interval_us();
    return -1;
}

uint64_t frame_wake_us(uint64_t now_us, uint64_t deadline_us) {
    if (!present_pending()) return deadline_us;
    const uint64_t frame = now_us + frame_wait_us(now_us);
    if (frame >= deadline_us) return deadline_us;
    if (deadline_us != kForever && deadline_us - frame < g_frames.cost_us) return deadline_us;
    return frame;
}

ScaleChoice choose_scale(const char* value, int desktop_w, int desktop_h, const char* area) {
    const bool known = desktop_w > 0 && desktop_h > 0;
    auto largest_within = [](int w, int h) {
        const int scale = std::min(w / kScreenWidth, h / kScreenHeight);
        return std::clamp(scale, 1, kMaxScale);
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
                         std::to_string(desktop_w) + " x " + std::to_string(desktop_h) + " " +
                         area + "; using scale " + std::to_string(largest) + " instead"};
}

}  // namespace kit
