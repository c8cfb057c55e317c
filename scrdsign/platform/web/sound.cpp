// PLATFORM      web: the PC speaker as a square-wave oscillator through Web
//               Audio. The audio context is made at the first user gesture
//               (state.js), which is what browsers require before a page may
//               play sound, and closed with the screen.
// LIMITATIONS   until a key has been typed or the screen touched, or where the
//               browser has no Web Audio or keeps audio blocked, tones are
//               silently skipped; the program is never told.
// CONFIGURATION none.
// DEPENDENCIES  Emscripten; the browser's AudioContext; the tone level of
//               the backend kit (kit.h).
#include <emscripten.h>

#include "web.h"

namespace {

// clang-format off
// The context itself is made by the state object's unlockAudio (state.js),
// inside a user gesture.
EM_JS(void, js_tone, (int hz, double level), {
    var web = Module["web"];
    if (!web.audio) return;
    if (web.oscillator) {
        web.oscillator.stop();
        web.oscillator.disconnect();
        web.oscillator = null;
    }
    if (!hz || web.audio.state != "running") return;
    var oscillator = web.audio.createOscillator();
    oscillator.type = "square";
    oscillator.frequency.value = hz;
    web.gain.gain.value = level;
    oscillator.connect(web.gain);
    oscillator.start();
    web.oscillator = oscillator;
});

// Silence, and the context closed: browsers allow a page only a few, and
// each run of the program makes its own.
EM_JS(void, js_close_audio, (), {
    var web = Module["web"];
    if (!web.audio) return;
    if (web.oscillator) web.oscillator.stop();
    web.audio.close().catch(function() {});
    web.audio = web.gain = web.oscillator = null;
});
// clang-format on

}  // namespace

void web::close_audio() {
    js_close_audio();
}

void backend_tone(unsigned hz) {
    js_tone(static_cast<int>(hz), kit::kToneLevel);
}
