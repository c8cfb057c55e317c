// PLATFORM      web: the PC speaker as a square-wave oscillator through Web
//               Audio. The audio context is made at the first key press,
//               which is what browsers require before a page may play sound.
// LIMITATIONS   until a key has been pressed on the screen, or where the
//               browser has no Web Audio or keeps audio blocked, tones are
//               silently skipped; the program is never told.
// CONFIGURATION none.
// DEPENDENCIES  Emscripten; the browser's AudioContext.
#include <emscripten.h>

#include "web.h"

namespace {

// clang-format off
// The gain keeps the square wave at about a fifth of full scale: a speaker,
// not an alarm.
EM_JS(void, js_unlock_audio, (), {
    var audio = Module["webAudio"];
    if (!audio) {
        var Context = window.AudioContext || window.webkitAudioContext;
        if (!Context) return;
        try {
            var context = new Context();
            var gain = context.createGain();
            gain.gain.value = 0.2;
            gain.connect(context.destination);
            audio = Module["webAudio"] = {context: context, gain: gain, oscillator: null};
        } catch (error) {
            return;
        }
    }
    if (audio.context.state == "suspended") audio.context.resume().catch(function() {});
});

EM_JS(void, js_tone, (int hz), {
    var audio = Module["webAudio"];
    if (!audio) return;
    if (audio.oscillator) {
        audio.oscillator.stop();
        audio.oscillator.disconnect();
        audio.oscillator = null;
    }
    if (!hz || audio.context.state != "running") return;
    var oscillator = audio.context.createOscillator();
    oscillator.type = "square";
    oscillator.frequency.value = hz;
    oscillator.connect(audio.gain);
    oscillator.start();
    audio.oscillator = oscillator;
});
// clang-format on

}  // namespace

void web::unlock_audio() {
    js_unlock_audio();
}

void backend_tone(unsigned hz) {
    js_tone(static_cast<int>(hz));
}
