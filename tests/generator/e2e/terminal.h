// The generated programs in a real terminal: a tmux server of its own that
// runs one program in one pane, what its screen shows (characters and
// colours, cell for cell), and the screen the menu must show there.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "programs.h"

namespace e2e {

// The programs' layout in cells on their own screen, counted from 1.
constexpr int kWidth = 80, kHeight = 25;
constexpr int kPanelLeft = 24, kPanelTop = 6, kPanelWidth = 34, kPanelHeight = 13;
constexpr int kPromptRow = kPanelTop + 10, kMessageRow = 21;
constexpr auto kPatience = std::chrono::seconds(10);  // for a screen to appear

// One cell: its character as UTF-8, its foreground and background as SGR
// codes (39 and 49: the terminal's default).
struct Cell {
    std::string c = " ";
    int fg = 39, bg = 49;
};
using Screen = std::vector<std::vector<Cell>>;

// Where the menu's screen lies in a terminal: offsets and its rows.
struct Place {
    int columns, rows;  // the terminal
    int left, top;      // cells left of and above the menu's screen
    int height;         // the menu's screen: 25, or 24 on 24 rows
};
Place PlaceIn(int columns, int rows);

// The menu's item lines of the programs as generated.
extern const std::vector<std::string> kItems;

// What the program must show at its prompt: the preview's menu with
// `items` on the menu's screen in the middle of the terminal, in the
// design's colours, with `message` (UTF-8) under it.
Screen Expected(const Record& r, const Place& p, const std::string& message,
                const std::vector<std::string>& items = kItems);
// Where the cursor must wait, as tmux reports it: "1 x y".
std::string PromptCursor(const Place& p);

// The screen as text, one line a row, for messages.
std::string Text(const Screen& s);
// The first difference between two screens ("" when there is none).
std::string Difference(const Screen& want, const Screen& got);

// One tmux server, on its own socket, that runs one program in one pane.
// The pane runs the program, then prints its exit code ("[exit N]") in
// whatever state the program left the terminal, and stays open. The shell
// ignores Ctrl+C and Ctrl+\ itself (the program does not: a trap is reset
// for it).
// With `jobControl` the pane is an interactive shell instead, to which the
// command is typed, so that Ctrl+Z and fg work.
struct Terminal {
    std::filesystem::path socket;   // a new one for every terminal
    std::filesystem::path pidFile;  // where the program's process id is written
    std::string tmux;               // the tmux command line up to its subcommand
    bool started = false;

    Terminal(const std::filesystem::path& socketStem, const std::filesystem::path& folder,
             const std::string& command, const Place& p, bool jobControl = false);
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    Screen Capture() const;     // characters and colours
    std::string Raw() const;    // the pane's text with its escape sequences
    std::string Plain() const;  // the pane's text alone
    // "shown x y": whether the cursor is shown, and where (from 0).
    std::string Cursor() const;
    // "cursor wrap alternate": the modes a program may leave behind.
    std::string Modes() const;
    void Keys(const std::string& keys) const;  // as tmux send-keys names them
    void Type(const std::string& text) const;  // the text as it is, then Enter
    void Resize(int columns, int rows) const;
    bool Signal(int signal) const;  // to the program; false when it cannot be sent
};

// Sets a UTF-8 locale, in which alone tmux decodes what the programs write
// as UTF-8.
void UseUtf8Locale();
// Where the sockets of this run's tmux servers go: a socket's path must be
// short (about 100 bytes), so they live in /tmp, named after `what`.
std::filesystem::path SocketStem(const std::string& what);

// Polls until `done` holds or patience runs out; returns whether it held.
template <typename Done>
bool WaitFor(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Waits for the menu's screen with `message` and `items`, the cursor after
// the prompt; reports a failure under `label`.
bool CheckMenu(const Record& r, const std::string& label, const Terminal& t, const Place& p,
               const std::string& message, const std::vector<std::string>& items = kItems);

// Waits for the program's end and checks that the terminal is as it was:
// the main screen back, beginning with `start` and showing `exitLine`, no
// attributes anywhere, the cursor shown, autowrap on.
void CheckRestored(const std::string& label, const Terminal& t, const std::string& start,
                   const std::string& exitLine);

// Waits for the terminal's ordinary screen, as the programs leave it to a
// procedure (the cursor shown, autowrap on, not the second screen), with
// every one of `texts` in its text; reports a failure under `label`.
bool CheckOrdinary(const std::string& label, const Terminal& t,
                   const std::vector<std::string>& texts);

}  // namespace e2e
