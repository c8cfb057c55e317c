// The backend kit (kit.h): the key queue with the typed-character filter,
// the deferred present with its changed rows, and the pacing of delays,
// shared by every backend. Frames and the window's scale: frames.cpp.
#include "kit.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include "core.h"
#include "cp437.h"
#include "keys.h"

namespace {

// Where the previous delay left off, on the backend's clock.
struct Pacing {
    bool chained = false;      // a previous delay has ended
    uint64_t due_us = 0;       // when it was due
    uint64_t returned_us = 0;  // when it returned, at or after due_us
};

// A key in the queue, as the backend saw it arrive.
struct QueuedKey {
    int key;         // backend key (backend.h)
    uint64_t at_us;  // arrival on the backend's clock
    bool repeat;     // an auto-repeat of a key held down
};

struct KitState {
    std::deque<QueuedKey> keys;       // keys not yet taken, oldest first
    bool text_allowed = true;         // the last key press types the text that follows it
    bool text_repeat = false;         // that press was an auto-repeat, and so is its text
    uint64_t key_taken_us = 0;        // when a key was last taken, on its waits' clock
    const uint8_t* pixels = nullptr;  // the core's surface as last handed over; owned by the core
    bool pending = false;             // the screen shows an older picture than `pixels`
    bool all_rows = true;             // the next picture taken changes every row
    kit::Rows written = {0, 0};       // rows written since the picture last taken
    uint8_t taken[kScreenHeight][kScreenWidth] = {};  // the picture last taken, for its rows
    Pacing pacing;  // the last delay, for the next one to chain to
};
KitState g_kit;

void poll(const kit::Waits& waits) {
    if (waits.poll) waits.poll();
}

// Removes and returns the oldest queued key; there is one.
int take_key(const kit::Waits& waits) {
    const int key = g_kit.keys.front().key;
    g_kit.keys.pop_front();
    g_kit.key_taken_us = waits.now_us();
    return key;
}

}  // namespace

namespace kit {

void queue_key(int key, uint64_t at_us, bool repeat) {
    g_kit.keys.push_back({key, at_us, repeat});
}

bool key_ready(const Waits& waits) {
    poll(waits);
    return !g_kit.keys.empty();
}

int read_key(const Waits& waits) {
    for (;;) {
        poll(waits);
        if (!g_kit.keys.empty()) break;
        waits.wait_until(kForever);
    }
    return take_key(waits);
}

int read_fresh_key(const Waits& waits, uint64_t from_us) {
    for (;;) {
        poll(waits);
        while (!g_kit.keys.empty() &&
               (g_kit.keys.front().repeat || g_kit.keys.front().at_us < from_us))
            g_kit.keys.pop_front();
        if (!g_kit.keys.empty()) break;
        waits.wait_until(kForever);
    }
    return take_key(waits);
}

uint64_t key_taken_us() {
    return g_kit.key_taken_us;
}

void queue_press(int code, uint64_t at_us, bool repeat) {
    g_kit.text_allowed = code == kKeyText;
    g_kit.text_repeat = repeat;
    if (code > 0) queue_key(code, at_us, repeat);
}

void queue_text(const char* utf8, uint64_t at_us) {
    if (!g_kit.text_allowed) return;
    std::vector<uint32_t> refused;
    for (int byte : cp437_from_utf8(utf8, &refused)) queue_key(byte, at_us, g_kit.text_repeat);
    for (uint32_t code_point : refused) core_words_refused(code_point);
}

int queued_keys() {
    return static_cast<int>(g_kit.keys.size());
}

void clear_keys() {
    g_kit.keys.clear();
}

void defer_present(const uint8_t* pixels, Rows written) {
    g_kit.pixels = pixels;
    g_kit.pending = true;
    Rows& band = g_kit.written;
    if (written.count <= 0) return;
    if (band.count == 0) {
        band = written;
        return;
    }
    const int last = std::max(band.first + band.count, written.first + written.count);
    band.first = std::min(band.first, written.first);
    band.count = last - band.first;
}

bool present_pending() {
    return g_kit.pending;
}

const uint8_t* take_present(Rows* changed) {
    if (!g_kit.pending) return nullptr;
    g_kit.pending = false;
    const Rows written = g_kit.written;
    g_kit.written = {0, 0};
    if (!changed) {
        g_kit.all_rows = true;  // `taken` is not kept up to date
        return g_kit.pixels;
    }
    // Rows outside the written band are as they were when last taken.
    const Rows scan = g_kit.all_rows ? kAllRows : written;
    int first = kScreenHeight, last = -1;
    for (int y = scan.first; y < scan.first + scan.count; ++y) {
        const uint8_t* row = g_kit.pixels + y * kScreenWidth;
        if (!g_kit.all_rows && std::memcmp(row, g_kit.taken[y], kScreenWidth) == 0) continue;
        if (first > y) first = y;
        last = y;
        std::memcpy(g_kit.taken[y], row, kScreenWidth);
    }
    g_kit.all_rows = false;
    *changed = last < 0 ? Rows{0, 0} : Rows{first, last - first + 1};
    return g_kit.pixels;
}

void present_again() {
    g_kit.all_rows = true;
    if (g_kit.pixels) g_kit.pending = true;
}

void forget_present() {
    g_kit.pixels = nullptr;
    g_kit.pending = false;
    g_kit.all_rows = true;
    g_kit.written = {0, 0};
}

void sleep_ms(const Waits& waits, unsigned ms) {
    const uint64_t start = waits.now_us();
    Pacing& last = g_kit.pacing;
    // The clock never runs back, so start is at or after the last return;
    // a clock started afresh (a test's reset) only breaks the chain.
    const bool chained = last.chained && start >= last.returned_us &&
                         start - last.returned_us < kChainedWithinUs &&
                         start - last.due_us < kMaxLagUs;
    const uint64_t due = (chained ? last.due_us : start) + static_cast<uint64_t>(ms) * 1000;
    for (;;) {
        poll(waits);
        if (waits.now_us() >= due) break;
        waits.wait_until(due);
    }
    last = {true, due, waits.now_us()};
}

void reset() {
    // Assigned in place: the state holds a whole picture.
    g_kit.keys.clear();
    g_kit.text_allowed = true;
    g_kit.text_repeat = false;
    g_kit.key_taken_us = 0;
    forget_present();
    g_kit.pacing = Pacing{};
    frames_open(0);
}

}  // namespace kit
