// PLATFORM      Win32: the PC speaker as a square wave that waveOut plays in
//               a loop. The device is opened at the first tone and kept
//               until the process ends.
// LIMITATIONS   a tone's pitch is a whole number of samples a period (100 Hz
//               is exact); where no audio device opens, tones are silently
//               skipped and the program is never told.
// CONFIGURATION none; the system's default audio output.
// DEPENDENCIES  WINMM (waveOut); the tone level of the backend kit (kit.h).
#include <vector>

#include "win32.h"

namespace {

constexpr DWORD kSampleRate = 44100;
constexpr int16_t kAmplitude = static_cast<int16_t>(kit::kToneLevel * 32767);

struct SoundState {
    bool tried = false;            // the device has been asked for once
    HWAVEOUT device = nullptr;     // null: no audio, tones are dropped
    unsigned hz = 0;               // the tone playing, 0 for silence
    std::vector<int16_t> samples;  // whole periods of the tone, played in a loop
    WAVEHDR header = {};           // `samples` as the device has it
};
SoundState g_sound;

bool open_device() {
    if (g_sound.tried) return g_sound.device != nullptr;
    g_sound.tried = true;
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = kSampleRate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = kSampleRate * 2;
    if (waveOutOpen(&g_sound.device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR)
        g_sound.device = nullptr;
    return g_sound.device != nullptr;
}

void stop() {
    if (!g_sound.hz) return;
    waveOutReset(g_sound.device);
    waveOutUnprepareHeader(g_sound.device, &g_sound.header, sizeof g_sound.header);
    g_sound.hz = 0;
}

}  // namespace

void backend_tone(unsigned hz) {
    if (hz == 0 && !g_sound.device) return;  // silence needs no device
    if (!open_device() || hz == g_sound.hz) return;
    stop();
    if (hz == 0) return;
    // About a tenth of a second of whole periods, high for the first half of
    // each and low for the second.
    unsigned period = kSampleRate / hz;
    if (period < 2) period = 2;
    const unsigned periods = period >= kSampleRate / 10 ? 1 : kSampleRate / 10 / period;
    g_sound.samples.assign(static_cast<size_t>(period) * periods, 0);
    for (size_t i = 0; i < g_sound.samples.size(); ++i)
        g_sound.samples[i] =
            i % period < period / 2 ? kAmplitude : static_cast<int16_t>(-kAmplitude);
    g_sound.header = WAVEHDR{};
    g_sound.header.lpData = reinterpret_cast<LPSTR>(g_sound.samples.data());
    g_sound.header.dwBufferLength = static_cast<DWORD>(g_sound.samples.size() * sizeof(int16_t));
    g_sound.header.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
    g_sound.header.dwLoops = 0xFFFFFFFF;  // until reset
    if (waveOutPrepareHeader(g_sound.device, &g_sound.header, sizeof g_sound.header) !=
        MMSYSERR_NOERROR)
        return;
    if (waveOutWrite(g_sound.device, &g_sound.header, sizeof g_sound.header) != MMSYSERR_NOERROR) {
        waveOutUnprepareHeader(g_sound.device, &g_sound.header, sizeof g_sound.header);
        return;
    }
    g_sound.hz = hz;
}
