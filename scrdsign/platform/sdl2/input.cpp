// PLATFORM      SDL2: keys from the window's key and text events, queued in
//               the order they arrive and taken one by one by getch. A close
//               request, SIGTERM, SIGINT or SIGHUP ends the process with exit
//               code 0 at the next event pump, and SIGQUIT there by SIGQUIT;
//               a stop signal wakes the event wait itself (a self-pipe that a
//               thread of ours turns into an SDL event), so an idle wait
//               never wakes on a timer.
// LIMITATIONS   characters come only from SDL text input and only where code
//               page 437 has them; everything else typed is dropped. A key
//               press with Ctrl or Alt never types a character. Keypad keys
//               move only while Num Lock is off. A signal that was ignored
//               when the window opened (nohup) stays ignored.
// CONFIGURATION none.
// DEPENDENCIES  SDL2 (events and one thread); POSIX sigaction, pipe and
//               termios; the backend kit (kit.h) for the key queue and the
//               typed-character filter.
//
// Index: [KEYS] SDL key codes to the shared PC key table; [QUEUE] the event
// loop that feeds the kit's key queue; [STOP] close requests and stop
// signals; [TEXT] the terminal's key outside graphics mode.
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "sdl2.h"

namespace {

// --- [KEYS] -------------------------------------------------------------------

// SDL's names for the PC keys of the shared key table (keys.cpp). SDL key
// codes follow the layout, so a letter is the one its key types. SDL numbers
// the keypad digits 1-9 in a run and 0 after them.
// clang-format off
const NativeKey<SDL_Keycode> kKeyNames[] = {
    // SDL key          PC key                 run
    {SDLK_a,            PcKey::kA,             26},
    {SDLK_0,            PcKey::kDigit0,        10},
    {SDLK_F1,           PcKey::kF1,            12},
    {SDLK_KP_1,         PcKey::kKeypad1,       9},
    {SDLK_KP_0,         PcKey::kKeypad0,       1},
    {SDLK_KP_PERIOD,    PcKey::kKeypadPeriod,  1},
    {SDLK_KP_ENTER,     PcKey::kKeypadEnter,   1},
    {SDLK_RETURN,       PcKey::kEnter,         1},
    {SDLK_ESCAPE,       PcKey::kEscape,        1},
    {SDLK_BACKSPACE,    PcKey::kBackspace,     1},
    {SDLK_TAB,          PcKey::kTab,           1},
    {SDLK_SPACE,        PcKey::kSpace,         1},
    {SDLK_UP,           PcKey::kUp,            1},
    {SDLK_DOWN,         PcKey::kDown,          1},
    {SDLK_LEFT,         PcKey::kLeft,          1},
    {SDLK_RIGHT,        PcKey::kRight,         1},
    {SDLK_HOME,         PcKey::kHome,          1},
    {SDLK_END,          PcKey::kEnd,           1},
    {SDLK_PAGEUP,       PcKey::kPageUp,        1},
    {SDLK_PAGEDOWN,     PcKey::kPageDown,      1},
    {SDLK_INSERT,       PcKey::kInsert,        1},
    {SDLK_DELETE,       PcKey::kDelete,        1},
};
// clang-format on

// --- [QUEUE] ------------------------------------------------------------------

// SDL sends the text of a key after its press: the kit's typed-character
// filter lets it through only after a press that types.
//
// AltGr types what the layout gives it there (AltGr+Q is '@' on a German
// layout), as in every X and Windows program, while Alt gives Alt+letter.
// SDL on X reports AltGr as right Alt, so a press with right Alt alone is
// held until the next event: text other than the key's own character is
// AltGr's, and typed; anything else makes it Alt+key (a US layout's right
// Alt, whose text, if any, is the plain letter).
struct AltGrState {
    bool held = false;    // a right-Alt press waits for its text
    int code = 0;         // its getch code as Alt+key
    SDL_Keycode key = 0;  // the key, lower case for a letter
    uint64_t at_us = 0;   // when it came
    bool repeat = false;  // it came from a key held down
};
AltGrState g_altgr;

void queue_key_press(const SDL_KeyboardEvent& event) {
    const int code = sdl2::translate_key(event.keysym.sym, event.keysym.mod);
    if (code == kKeyFullScreen && event.repeat == 0) sdl2::toggle_full_screen();
    const uint16_t alt = event.keysym.mod & KMOD_ALT;
    if (alt == KMOD_RALT && code > 0) {
        g_altgr = {true, code, event.keysym.sym, sdl2::now_us(), event.repeat != 0};
        return;
    }
    kit::queue_press(code, sdl2::now_us(), event.repeat != 0);
}

// The held right-Alt press, as Alt+key.
void release_altgr() {
    if (!g_altgr.held) return;
    g_altgr.held = false;
    kit::queue_press(g_altgr.code, g_altgr.at_us, g_altgr.repeat);
}

void queue_typed(const char* utf8) {
    if (g_altgr.held) {
        g_altgr.held = false;
        const bool own = utf8[0] != '\0' && utf8[1] == '\0' && g_altgr.key < 128 &&
                         std::tolower(static_cast<unsigned char>(utf8[0])) == g_altgr.key;
        kit::queue_press(own ? g_altgr.code : kKeyText, g_altgr.at_us, g_altgr.repeat);
    }
    kit::queue_text(utf8, sdl2::now_us());
}

// --- [STOP] -------------------------------------------------------------------

// The signals that ask the program to stop, handled alike.
constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
constexpr int kStopSignalCount = sizeof kStopSignals / sizeof kStopSignals[0];

struct StopState {
    volatile sig_atomic_t asked = 0;  // the stop signal that came, or 0; set by its handler
    bool catching = false;            // our handlers are installed
    struct sigaction previous[kStopSignalCount] = {};  // what each signal did before
    int wake[2] = {-1, -1};  // the self-pipe: the handler writes, the waker thread reads
    bool waker = false;      // the waker thread runs (for the rest of the process)
};
StopState g_stop;

void on_stop_signal(int number) {
    g_stop.asked = number;
    // One byte wakes the waker; a full pipe has a byte waiting already.
    const int saved = errno;
    const char byte = 0;
    if (g_stop.wake[1] >= 0) {
        const ssize_t ignored = write(g_stop.wake[1], &byte, 1);
        (void)ignored;
    }
    errno = saved;
}

// The waker thread: each byte on the self-pipe becomes an SDL event, which
// ends the event wait of the program's thread (SDL resumes its wait after a
// signal on its own); the pump then sees the flag.
int run_waker(void*) {
    for (;;) {
        char byte;
        const ssize_t got = read(g_stop.wake[0], &byte, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got != 1) return 0;
        SDL_Event event;
        SDL_zero(event);
        event.type = SDL_USEREVENT;
        SDL_PushEvent(&event);
    }
}

// Starts the waker once; without it (no pipe, no thread) the event waits
// look for the flag every kStopCheckMs instead.
void start_waker() {
    if (g_stop.waker) return;
    if (pipe(g_stop.wake) != 0) return;
    for (int fd : g_stop.wake) fcntl(fd, F_SETFD, FD_CLOEXEC);
    fcntl(g_stop.wake[1], F_SETFL, O_NONBLOCK);
    SDL_Thread* thread = SDL_CreateThread(run_waker, "zentrello-stop", nullptr);
    if (!thread) {
        close(g_stop.wake[0]);
        close(g_stop.wake[1]);
        g_stop.wake[0] = g_stop.wake[1] = -1;
        return;
    }
    SDL_DetachThread(thread);
    g_stop.waker = true;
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
    start_waker();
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
    return pc_key_code(pc_key_of_native(kKeyNames, key), pressed);
}

void sdl2::handle_event(const SDL_Event& event) {
    if (event.type != SDL_TEXTINPUT) release_altgr();
    switch (event.type) {
        case SDL_KEYDOWN:
            words_key(event.key);
            queue_key_press(event.key);
            break;
        case SDL_KEYUP:
            words_key(event.key);
            break;
        case SDL_TEXTINPUT:
            queue_typed(event.text.text);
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
    // A press's text comes in the same batch of events as the press.
    release_altgr();
}

void sdl2::wait_events(int timeout_ms) {
    if (!g_stop.waker && (timeout_ms < 0 || timeout_ms > kStopCheckMs)) timeout_ms = kStopCheckMs;
    SDL_Event event;
    if (timeout_ms < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeout_ms)) {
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
