// End to end in a real terminal: runs the generated programs in tmux at
// 80 x 25 in a UTF-8 locale and checks, character for character, that the
// screen shows the menu of the preview: the title and the author centred in
// their bars, the menu lines and the prompt, each letter as code page 437
// draws it. Then types "5", or ends the input, and checks that the program
// ends with exit code 0 and leaves the terminal clean: no attributes left
// and the cursor shown.
//
// Usage: menu_in_tmux <templates folder> <work folder> <compiler>...
// where a compiler is gcc, clang or fpc. Each run has a tmux server of its
// own on a private socket, so no user's tmux is touched.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "programs.h"

using namespace e2e;

namespace {

// The programs' layout in cells, counted from 1.
constexpr int kWidth = 80, kHeight = 25;
constexpr int kPanelLeft = 24, kPanelTop = 6, kPanelWidth = 34;
constexpr int kPromptRow = kPanelTop + 10;
constexpr auto kPatience = std::chrono::seconds(10);  // for a screen to appear

// The screen as rows of cells, each cell the UTF-8 of one character.
using Screen = std::vector<std::vector<std::string>>;

// The characters of a UTF-8 text, one a cell.
std::vector<std::string> Cells(const std::string& utf8) {
    std::vector<std::string> cells;
    for (char c : utf8) {
        if ((static_cast<unsigned char>(c) >> 6) == 2 && !cells.empty()) {
            cells.back() += c;  // a continuation byte
        } else {
            cells.emplace_back(1, c);
        }
    }
    return cells;
}

// Writes `utf8` into `screen` from (column, row), both counted from 1.
void Put(Screen& screen, int column, int row, const std::string& utf8) {
    int x = column - 1;
    for (const std::string& cell : Cells(utf8)) {
        if (x >= 0 && x < kWidth) screen[row - 1][x] = cell;
        ++x;
    }
}

// The column where a text of `n` cells starts, centred in the `width`
// cells from `left`: an odd cell left over goes to the right.
int Centred(int left, int width, int n) {
    return left + (width - n) / 2;
}

// What the program must show at its prompt: the preview's menu laid out on
// 80 x 25 cells. Texts are measured in bytes, as the programs measure them,
// and shown as UTF-8.
Screen Expected(const Record& r) {
    Screen screen(kHeight, std::vector<std::string>(kWidth, " "));
    const int title = static_cast<int>(std::strlen(Bytes(0)));
    const int author = static_cast<int>(std::strlen(Bytes(1)));
    Put(screen, Centred(1, kWidth, title), 1, Shown(r, 0));
    Put(screen, Centred(1, kWidth, author), kHeight, Shown(r, 1));
    Put(screen, Centred(kPanelLeft, kPanelWidth, 9), kPanelTop + 1, "Main Menu");
    Put(screen, Centred(kPanelLeft, kPanelWidth, 11), kPanelTop + 2, "~~~~~~~~~~~");
    const char* items[] = {"1. Add New", "2. Modify", "3. Delete", "4. View", "5. Quit"};
    for (int i = 0; i < 5; ++i) Put(screen, kPanelLeft + 12, kPanelTop + 4 + i, items[i]);
    const int prompt = static_cast<int>(std::strlen(Bytes(2)));
    Put(screen, Centred(kPanelLeft, kPanelWidth, prompt), kPromptRow, Shown(r, 2));
    return screen;
}

// The screen as capture-pane prints it: one line a row, blanks at the end
// of a row left off.
std::string Text(const Screen& screen) {
    std::string text;
    for (const auto& row : screen) {
        std::string line;
        for (const std::string& cell : row) line += cell;
        line.erase(line.find_last_not_of(' ') + 1);
        text += line + "\n";
    }
    return text;
}

// Runs a command line and returns what it prints.
std::string Output(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char block[4096];
        size_t got;
        while ((got = std::fread(block, 1, sizeof block, pipe)) > 0) out.append(block, got);
        pclose(pipe);
    }
    return out;
}

// One tmux server, on its own socket, that runs one program in one pane.
struct Terminal {
    std::string tmux;  // the tmux command line up to its subcommand

    std::string Capture(bool attributes) const {
        return Output(tmux + " capture-pane -p" + (attributes ? " -e" : "") + " 2>&1");
    }
    // "flag x y": whether the cursor is shown, and where (from 0).
    std::string Cursor() const {
        return Output(tmux + " display-message -p '#{cursor_flag} #{cursor_x} #{cursor_y}' 2>&1");
    }
};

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

// Where each of the title and the author stands in its bar: the blanks to
// its left and right must differ by at most one, the one to the right.
void CheckCentred(const Record& r, const std::string& label, const std::string& screen) {
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = screen.find('\n', start)) != std::string::npos;
         start = end + 1)
        lines.push_back(screen.substr(start, end - start));
    for (int text = 0; text < 2; ++text) {
        const std::string shown = Shown(r, text);
        const size_t row = text == 0 ? 0 : kHeight - 1;
        if (shown.empty() || row >= lines.size()) continue;
        const size_t at = lines[row].find(shown);
        if (at == std::string::npos) continue;  // the screen check reports it
        const int left = static_cast<int>(Cells(lines[row].substr(0, at)).size());
        const int right = kWidth - left - static_cast<int>(Cells(shown).size());
        if (right - left != 0 && right - left != 1)
            Fail(label + ": \"" + shown + "\" has " + std::to_string(left) +
                 " cells left of it and " + std::to_string(right) + " right of it");
    }
}

// The ways a user ends the program at its prompt, as tmux send-keys names
// the keys.
struct Ending {
    const char* name;
    const char* keys;
};
const Ending kEndings[] = {
    {"\"5\"", "5 Enter"},
    {"end of input (Ctrl+D)", "C-d"},
};

void CheckProgram(const Record& r, const std::string& compiled,
                  const std::filesystem::path& program, const std::filesystem::path& folder,
                  const std::filesystem::path& socket, const Ending& ending) {
    const std::string label = compiled + ", ended by " + ending.name;
    // The pane runs the program, then prints its exit code in whatever
    // state the program left the terminal, and stays open.
    const std::filesystem::path script = folder / "in_tmux.sh";
    WriteAll(script,
             "#!/bin/sh\n" + program.string() + "\nprintf '[exit %d]' $?\nexec sleep 600\n");
    chmod(script.c_str(), 0755);
    const Terminal terminal{"tmux -S " + socket.string() + " -f /dev/null"};
    if (Run(terminal.tmux + " new-session -d -x 80 -y 25 " + script.string()) != 0) {
        Fail(label + ": tmux does not start");
        return;
    }

    const std::string expected = Text(Expected(r));
    // Shown, one blank after the prompt; tmux counts from 0.
    const int promptLength = static_cast<int>(std::strlen(Bytes(2)));
    const int promptEnd = Centred(kPanelLeft, kPanelWidth, promptLength) + promptLength;
    const std::string cursor =
        "1 " + std::to_string(promptEnd) + " " + std::to_string(kPromptRow - 1) + "\n";
    std::string screen, shownCursor;
    if (!WaitFor([&] {
            screen = terminal.Capture(false);
            shownCursor = terminal.Cursor();
            return screen == expected && shownCursor == cursor;
        })) {
        Fail(label + ": the menu is not shown as expected.\n--- expected:\n" + expected +
             "--- shown:\n" + screen + "--- cursor (shown x y) expected " + cursor +
             "    and shown " + shownCursor);
    }
    CheckCentred(r, label, screen);

    Run(terminal.tmux + " send-keys " + ending.keys);
    // An empty screen in plain colours but for the exit code at the top left.
    const std::string clean = "[exit 0]\n" + std::string(kHeight - 1, '\n');
    if (!WaitFor([&] {
            screen = terminal.Capture(true);
            shownCursor = terminal.Cursor();
            return screen.find("[exit") != std::string::npos && shownCursor.rfind("1 ", 0) == 0;
        }) ||
        screen != clean) {
        Fail(label +
             ": the terminal is not left clean (with the attributes as tmux writes "
             "them):\n" +
             Visible(screen) + "\n--- cursor (shown x y): " + shownCursor);
    }
    Run(terminal.tmux + " kill-server");
    std::filesystem::remove(socket);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <templates> <work> <compiler>...\n", argv[0]);
        return 2;
    }
    // tmux decodes what the programs write as UTF-8 only in a UTF-8 locale.
    setenv("LANG", "C.UTF-8", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    StartGraphics();
    const std::filesystem::path templates = argv[1], work = argv[2];
    // A socket's path must be short (about 100 bytes), so it lives in /tmp.
    const std::filesystem::path socket =
        std::filesystem::temp_directory_path() / ("zentrello-tmux-" + std::to_string(getpid()));
    const std::vector<std::string> compilers(argv + 3, argv + argc);
    for (const Record& r : kRecords) {
        const std::filesystem::path folder = work / r.name;
        if (!Generate(r, templates, folder)) continue;
        for (const std::string& compiler : compilers) {
            const std::string label = std::string(r.name) + " with " + compiler;
            const std::filesystem::path program = Compile(compiler, folder, label);
            for (const Ending& ending : kEndings) {
                if (!program.empty()) CheckProgram(r, label, program, folder, socket, ending);
            }
        }
    }
    StopGraphics();
    if (Failures() == 0) std::printf("every generated program showed its menu in tmux\n");
    return Failures() == 0 ? 0 : 1;
}
