// PLATFORM      headless: tones are recorded with their virtual time, never
//               played.
// LIMITATIONS   no audio at all.
// CONFIGURATION none; tests read the record (headless::tones).
// DEPENDENCIES  none.
#include "headless.h"

namespace {
std::vector<headless::Tone> g_tones;  // every change, in order
}  // namespace

void backend_tone(unsigned hz) {
    g_tones.push_back({headless::now(), hz});
}

const std::vector<headless::Tone>& headless::tones() {
    return g_tones;
}
void headless::internal::reset_sound() {
    g_tones.clear();
}
