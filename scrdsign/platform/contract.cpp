// The contract functions (backend.h) that every backend meets the same way,
// over its Port (kit.h). Compiled into each backend's object library rather
// than the core's, since they call the backend's kPort: a program or test
// that links no backend links none of this either.
#include "backend.h"
#include "kit.h"

void backend_present(const uint8_t* pixels, int first, int count) {
    kit::defer_present(pixels, {first, count});
    if (kit::kPort.present) kit::kPort.present();
}

int backend_key_ready() {
    return kit::key_ready(kit::kPort.waits) ? 1 : 0;
}

int backend_read_key() {
    return kit::read_key(kit::kPort.waits);
}

int backend_read_fresh_key(uint32_t from_ms) {
    return kit::read_fresh_key(kit::kPort.waits, static_cast<uint64_t>(from_ms) * 1000);
}

int backend_text_getch() {
    return kit::kPort.text_getch ? kit::kPort.text_getch() : 0;
}

void backend_service() {
    if (kit::kPort.service) {
        kit::kPort.service();
    } else if (kit::kPort.waits.poll) {
        kit::kPort.waits.poll();
    }
}

uint32_t backend_clock_ms() {
    return static_cast<uint32_t>(kit::kPort.waits.now_us() / 1000);
}

void backend_sleep_ms(unsigned ms) {
    kit::sleep_ms(kit::kPort.waits, ms);
}

void backend_words(const WordsEvent& event) {
    if (kit::kPort.words) kit::kPort.words(event);
}
