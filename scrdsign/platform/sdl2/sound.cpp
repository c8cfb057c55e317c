// PLATFORM      SDL2: the PC speaker as a square wave played through SDL
//               audio. The audio device is opened at the first tone and kept
//               open, paused into silence, until the process ends.
// LIMITATIONS   where no audio device opens (no sound card, a machine with
//               only a virtual display, a sound server of another user)
//               tones are silently skipped; the program is never told, and
//               nothing is said on standard error.
// CONFIGURATION SDL_AUDIODRIVER picks SDL's audio driver, as SDL documents.
// DEPENDENCIES  SDL2's audio subsystem; the tone level of the backend kit
//               (kit.h).
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "sdl2.h"

namespace {

constexpr int kSampleRate = 44100;
// The square wave's peak: the kit's tone level of full scale.
constexpr int16_t kAmplitude = static_cast<int16_t>(kit::kToneLevel * 32767);

struct SoundState {
    bool tried = false;            // the device has been asked for once
    SDL_AudioDeviceID device = 0;  // 0: no audio, tones are dropped
    std::atomic<unsigned> hz{0};   // tone the callback plays, 0 for silence
    uint64_t phase = 0;            // samples since the tone's start; audio thread only
};
SoundState g_sound;

// Runs on SDL's audio thread: fills `bytes` with the current square wave.
void fill(void*, Uint8* bytes, int length) {
    auto* samples = reinterpret_cast<int16_t*>(bytes);
    const int count = length / static_cast<int>(sizeof(int16_t));
    const unsigned hz = g_sound.hz.load(std::memory_order_relaxed);
    for (int i = 0; i < count; ++i) {
        if (hz == 0) {
            samples[i] = 0;
            continue;
        }
        // High for the first half of each period, low for the second.
        const uint64_t in_period = (g_sound.phase++ * hz * 2 / kSampleRate) & 1;
        samples[i] = in_period ? static_cast<int16_t>(-kAmplitude) : kAmplitude;
    }
    if (hz == 0) g_sound.phase = 0;
}

// Standard error sent to /dev/null for the life of the value. The audio
// libraries under SDL say on standard error themselves why no device opened
// (ALSA's default error handler: "cannot find card '0'"; PulseAudio's client
// as another user: "Failed to create secure directory"), and a machine
// without sound is not worth a line. The program writes nothing meanwhile.
class QuietStderr {
  public:
    QuietStderr() {
        std::fflush(stderr);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null < 0) return;
        saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        if (saved_ >= 0 && dup2(null, STDERR_FILENO) < 0) {
            close(saved_);
            saved_ = -1;
        }
        close(null);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;
    ~QuietStderr() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }

  private:
    int saved_ = -1;  // the real standard error while it is quiet; -1: not quieted
};

bool open_device() {
    if (g_sound.tried) return g_sound.device != 0;
    g_sound.tried = true;
    const QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;  // about 12 ms: a short beep stops when asked
    want.callback = fill;
    g_sound.device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (g_sound.device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(g_sound.device, 0);
    return true;
}

}  // namespace

void backend_tone(unsigned hz) {
    // Silence needs no device; a first tone opens one.
    if (hz == 0 && g_sound.device == 0) return;
    if (!open_device()) return;
    g_sound.hz.store(hz, std::memory_order_relaxed);
}
