// PLATFORM      SDL2: keys from the window's key and text events, queued in
//               the order they arrive and taken one by one by getch. A close
//               request, SIGTERM, SIGINT or SIGHUP ends the process with exit
//               code 0 at the next event pump, and SIGQUIT there by SIGQUIT;
//               waits look for a stop signal every kStopCheckMs.
// LIMITATIONS   characters come only from SDL text input and only where code
//               page 437 has them; everything else typed is dropped. A key
//               press with Ctrl or Alt never types a character. Keypad keys
//               move only while Num Lock is off. A signal that was ignored
//               when the window opened (nohup) stays ignored.
// CONFIGURATION none.
// DEPENDENCIES  SDL2; POSIX sigaction and termios; the backend kit (kit.h) for the key
//               queue.
//
// Index: [KEYS] SDL key codes to the shared PC key table; [QUEUE] the event
// loop that feeds the kit's key queue; [STOP] close requests and stop
// signals; [TEXT] the terminal's key outside graphics mode.
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

#include "cp437.h"
#include "sdl2.h"

namespace {

// --- [KEYS] -------------------------------------------------------------------

// SDL's names for the PC keys of the shared key table (keys.cpp) outside the
// runs that translate_key() maps by arithmetic (letters, digits, F1-F12,
// keypad digits). SDL key codes follow the layout, so a letter is the one
// its key types.
struct KeyName {
    SDL_Keycode sdl;
    PcKey key;
};
const KeyName kKeyNames[] = {
    {SDLK_RETURN, PcKey::kEnter},  {SDLK_KP_ENTER, PcKey::kKeypadEnter},
    {SDLK_ESCAPE, PcKey::kEscape}, {SDLK_BACKSPACE, PcKey::kBackspace},
    {SDLK_TAB, PcKey::kTab},       {SDLK_SPACE, PcKey::kSpace},
    {SDLK_UP, PcKey::kUp},         {SDLK_DOWN, PcKey::kDown},
    {SDLK_LEFT, PcKey::kLeft},     {SDLK_RIGHT, PcKey::kRight},
    {SDLK_HOME, PcKey::kHome},     {SDLK_END, PcKey::kEnd},
    {SDLK_PAGEUP, PcKey::kPageUp}, {SDLK_PAGEDOWN, PcKey::kPageDown},
    {SDLK_INSERT, PcKey::kInsert}, {SDLK_DELETE, PcKey::kDelete},
    {SDLK_KP_0, PcKey::kKeypad0},  {SDLK_KP_PERIOD, PcKey::kKeypadPeriod},
};

PcKey pc_key_of(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return pc_key_plus(PcKey::kA, key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return pc_key_plus(PcKey::kDigit0, key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return pc_key_plus(PcKey::kF1, key - SDLK_F1);
    // SDL numbers the keypad digits 1-9 in a run and 0 after them.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return pc_key_plus(PcKey::kKeypad1, key - SDLK_KP_1);
    for (const KeyName& name : kKeyNames) {
        if (name.sdl == key) return name.key;
    }
    return PcKey::kOther;
}

// --- [QUEUE] ------------------------------------------------------------------

// Keys go to the kit's queue (kit.h); only this is the backend's own.
struct InputState {
    bool text_allowed = true;  // the last key press may type the text that follows it
    bool text_repeat = false;  // that press was an auto-repeat, and so is its text
};
InputState g_input;

void queue_key_press(const SDL_KeyboardEvent& event) {
    const int code = sdl2::translate_key(event.keysym.sym, event.keysym.mod);
    // SDL sends the text of a key after its press; only a press that types
    // lets that text through, so Alt+N or Ctrl+A adds no character.
    g_input.text_allowed = code == kKeyText;
    g_input.text_repeat = event.repeat != 0;
    if (code == kKeyFullScreen) {
        if (event.repeat == 0) sdl2::toggle_full_screen();
    } else if (code > 0) {
        kit::queue_key(code, sdl2::now_us(), event.repeat != 0);
    }
}

void queue_text(const char* utf8) {
    if (!g_input.text_allowed) return;
    const uint64_t now = sdl2::now_us();
    for (int byte : cp437_from_utf8(utf8)) kit::queue_key(byte, now, g_input.text_repeat);
}

// --- [STOP] -------------------------------------------------------------------

// The signals that ask the program to stop, handled alike.
constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
constexpr int kStopSignalCount = sizeof kStopSignals / sizeof kStopSignals[0];

struct StopState {
    volatile sig_atomic_t asked = 0;  // the stop signal that came, or 0; set by its handler
    bool catching = false;            // our handlers are installed
    struct sigaction previous[kStopSignalCount] = {};  // what each signal did before
};
StopState g_stop;

void on_stop_signal(int number) {
    g_stop.asked = number;
}

// The last exit handler: a stop asked by SIGQUIT ends as SIGQUIT does
// (with a core dump where they are enabled), once the other handlers have
// cleaned up. Registered before any of them, so it runs after them all.
void end_as_quit() {
    if (g_stop.asked != SIGQUIT) return;
    signal(SIGQUIT, SIG_DFL);
    raise(SIGQUIT);
}

// Ends the process as a finished run ends it, with exit code 0, so that the
// atexit handlers run (the generator's removes its temporary file). The
// window is not torn down first: the system frees it with the process, and
// tearing it down raced with SDL's own wake-up message. SDL 2.26 sends that
// message to the window over a second X connection whenever an event
// arrives during an event wait, as the close request does; when the X
// server takes the window's destruction first, closing that connection
// reads back a BadWindow error, and Xlib's default handler, which SDL has
// put back by then, ends the process with exit code 1.
[[noreturn]] void stop_now() {
    std::exit(0);
}

}  // namespace

void sdl2::catch_stop_signals() {
    if (g_stop.catching) return;
    static bool quit_handler_set = false;
    if (!quit_handler_set) std::atexit(end_as_quit);
    quit_handler_set = true;
    struct sigaction action = {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a signal ends a blocking event wait, whose caller then
    // pumps and sees the flag.
    action.sa_flags = 0;
    for (int i = 0; i < kStopSignalCount; ++i) {
        sigaction(kStopSignals[i], nullptr, &g_stop.previous[i]);
        if (g_stop.previous[i].sa_handler == SIG_IGN) continue;
        sigaction(kStopSignals[i], &action, nullptr);
    }
    g_stop.catching = true;
}

void sdl2::release_stop_signals() {
    if (!g_stop.catching) return;
    for (int i = 0; i < kStopSignalCount; ++i) {
        if (g_stop.previous[i].sa_handler == SIG_IGN) continue;
        sigaction(kStopSignals[i], &g_stop.previous[i], nullptr);
    }
    g_stop.catching = false;
    // A signal taken in but not yet acted on is acted on now.
    if (g_stop.asked) stop_now();
}

int sdl2::translate_key(SDL_Keycode key, uint16_t mods) {
    KeyMods pressed;
    pressed.alt = (mods & KMOD_ALT) != 0 && (mods & KMOD_MODE) == 0;
    pressed.ctrl = (mods & KMOD_CTRL) != 0;
    pressed.shift = (mods & KMOD_SHIFT) != 0;
    pressed.num_lock = (mods & KMOD_NUM) != 0;
    return pc_key_code(pc_key_of(key), pressed);
}

void sdl2::handle_event(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
            queue_key_press(event.key);
            break;
        case SDL_TEXTINPUT:
            queue_text(event.text.text);
            break;
        case SDL_WINDOWEVENT:
            display_handle_window_event(event.window);
            break;
        case SDL_QUIT:
            // Closing the window ends the run at once, as a finished run does.
            stop_now();
        default:
            break;
    }
}

void sdl2::pump_events() {
    if (g_stop.asked) stop_now();
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle_event(event);
}

void sdl2::wait_events(int timeout_ms) {
    if (timeout_ms < 0 || timeout_ms > kStopCheckMs) timeout_ms = kStopCheckMs;
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, timeout_ms)) {
        handle_event(event);
        pump_events();
    } else if (g_stop.asked) {
        stop_now();  // nothing else arrived; the callers pump anyway
    }
}

// --- [TEXT] -------------------------------------------------------------------

// One byte from a terminal on standard input, without echo or line
// buffering. Standard input that is not a terminal is not read at all, so a
// pipe or /dev/null can never make the program wait.
int sdl2::text_getch() {
    if (!isatty(STDIN_FILENO)) return 0;
    termios saved;
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return 0;
    termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    unsigned char byte = 0;
    const ssize_t got = read(STDIN_FILENO, &byte, 1);
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    return got == 1 ? byte : 0;
}
