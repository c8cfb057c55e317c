// PLATFORM      headless: keys come from a script that a test writes; each
//               goes to the kit's key queue once the clock reaches its press
//               time.
// LIMITATIONS   no real keyboard, and no text console outside graphics mode.
//               A getch with no key left, or a program that polls idle for
//               too long, ends the test with ScriptExhausted instead of
//               waiting forever. A busy program's turn is only counted.
// CONFIGURATION none; tests write the script (headless::press).
// DEPENDENCIES  the backend kit (kit.h) for the key queue.
#include <deque>
#include <string>

#include "headless.h"

namespace {

struct InputState {
    std::deque<headless::Key> script;  // keys not yet pressed, in order
    int64_t last_time = 0;             // press time of the latest scripted key
    int services = 0;                  // busy program's turns (backend_service) since reset
};
InputState g_input;

// The press time of the key at the head, never earlier than the clock.
bool head_pressed() {
    return !g_input.script.empty() &&
           (g_input.script.front().at_ms == headless::kNow ||
            g_input.script.front().at_ms <= static_cast<int64_t>(headless::now()));
}

}  // namespace

// The Port's service: scripted keys are queued when their time comes, and
// the virtual clock stands still while the program is busy; nothing to take
// in or show.
void headless::internal::count_service() {
    ++g_input.services;
}

namespace headless {

namespace {
void script(int key, int64_t at_ms, bool repeat) {
    if (at_ms != kNow && at_ms < g_input.last_time) at_ms = g_input.last_time;
    g_input.script.push_back({key, at_ms, repeat});
    if (at_ms != kNow) g_input.last_time = at_ms;
}
}  // namespace

void press(int key, int64_t at_ms) {
    script(key, at_ms, false);
}

void press_repeat(int key, int64_t at_ms) {
    script(key, at_ms, true);
}

void type(const std::string& chars, int64_t at_ms) {
    for (unsigned char c : chars) press(c, at_ms);
}

void press_extended(int scan, int64_t at_ms) {
    press(kKeyExtended + scan, at_ms);
}

int service_count() {
    return g_input.services;
}

int keys_left() {
    return static_cast<int>(g_input.script.size()) + kit::queued_keys();
}

void internal::take_pressed_keys() {
    while (head_pressed()) {
        const Key& key = g_input.script.front();
        // A key waiting from its scripting arrives as it is taken in.
        const uint64_t at_ms = key.at_ms == kNow ? now() : static_cast<uint64_t>(key.at_ms);
        kit::queue_key(key.key, at_ms * 1000, key.repeat);
        g_input.script.pop_front();
    }
}

void internal::wait_for_key() {
    if (g_input.script.empty()) {
        throw ScriptExhausted("getch with no scripted key left, at virtual " +
                              std::to_string(now()) + " ms");
    }
    // Waiting for a key that is pressed later: the time passes.
    advance_clock_to(static_cast<uint32_t>(g_input.script.front().at_ms));
}

int64_t internal::last_key_time() {
    const int64_t taken = static_cast<int64_t>(kit::key_taken_us() / 1000);
    return g_input.last_time > taken ? g_input.last_time : taken;
}
void internal::reset_input() {
    g_input = InputState{};
    kit::reset();
}

}  // namespace headless
