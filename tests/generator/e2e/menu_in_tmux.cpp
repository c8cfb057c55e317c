// End to end in a real terminal: runs the generated programs in tmux in a
// UTF-8 locale and checks, cell for cell, text and colours, that the screen
// shows the menu of the preview: the title and the author centred in their
// bars, the panel and its shadow, the menu lines and the prompt, each
// letter as code page 437 draws it. Then ends the program ("5", Ctrl+D,
// Ctrl+C) and checks that the terminal is left as it was: the main screen
// back, no attributes, the cursor shown, autowrap on.
//
// For the default design it also checks the sizes (80 x 24, centred at
// 100 x 40, the plain menu at 60 x 20 and under TERM=dumb), long typed
// lines, and a Pascal runtime error in a student's edit.
//
// Sections: layout and expected screens; reading tmux's screen; the
// terminal; the checks; main.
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

#include "menuspec.h"
#include "programs.h"

using namespace e2e;

namespace {

// --- layout and expected screens ---------------------------------------------

// The programs' layout in cells on their own screen, counted from 1.
constexpr int kWidth = 80, kHeight = 25;
constexpr int kPanelLeft = 24, kPanelTop = 6, kPanelWidth = 34, kPanelHeight = 13;
constexpr int kPromptRow = kPanelTop + 10, kMessageRow = 21;
constexpr auto kPatience = std::chrono::seconds(10);  // for a screen to appear

// SGR colour codes for the PC colours, as the programs use them.
constexpr int kSgr[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};

// One cell: its character as UTF-8, its foreground and background as SGR
// codes (39 and 49: the terminal's default).
struct Cell {
    std::string c = " ";
    int fg = 39, bg = 49;
};
using Screen = std::vector<std::vector<Cell>>;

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

// The column where a text of `n` cells starts, centred in the `width`
// cells from `left`: an odd cell left over goes to the right.
int Centred(int left, int width, int n) {
    return left + (width - n) / 2;
}

// Where the menu's screen lies in a terminal: offsets and its rows.
struct Place {
    int columns, rows;  // the terminal
    int left, top;      // cells left of and above the menu's screen
    int height;         // the menu's screen: 25, or 24 on 24 rows
};

Place PlaceIn(int columns, int rows) {
    const int height = rows < kHeight ? rows : kHeight;
    return {columns, rows, (columns - kWidth) / 2, (rows - height) / 2, height};
}

// Paints cells from (column, row) of the menu's screen: `text` if given,
// else `width` blanks, in the colours given (-1: leave as they are).
void Paint(Screen& s, const Place& p, int column, int row, const std::string& text, int width,
           int fg, int bg) {
    const std::vector<std::string> cells =
        text.empty() ? std::vector<std::string>(static_cast<size_t>(width), " ") : Cells(text);
    int x = p.left + column - 1;
    for (const std::string& c : cells) {
        Cell& cell = s[static_cast<size_t>(p.top + row - 1)][static_cast<size_t>(x++)];
        cell.c = c;
        if (fg >= 0) cell.fg = fg;
        if (bg >= 0) cell.bg = bg;
    }
}

// What the program must show at its prompt: the preview's menu on the
// menu's screen in the middle of the terminal, in the design's colours,
// with `message` under it. Texts are measured in bytes, as the programs
// measure them, and shown as UTF-8.
Screen Expected(const Record& r, const Place& p, const std::string& message) {
    const int back = kSgr[ScrItem.backColor] + 10, menuText = kSgr[ScrItem.menuTextColor];
    const int border = kSgr[ScrItem.borderColor] + 10, borderText = kSgr[ScrItem.borderTextColor];
    const int menu = kSgr[ScrItem.menuColor] + 10;
    Screen s(static_cast<size_t>(p.rows),
             std::vector<Cell>(static_cast<size_t>(p.columns), Cell{" ", 39, back}));
    for (int row : {1, p.height}) Paint(s, p, 1, row, "", kWidth, -1, border);
    const auto length = [](int text) { return static_cast<int>(std::strlen(Bytes(text))); };
    if (length(0) > 0)
        Paint(s, p, Centred(1, kWidth, length(0)), 1, Shown(r, 0), 0, borderText, -1);
    if (length(1) > 0)
        Paint(s, p, Centred(1, kWidth, length(1)), p.height, Shown(r, 1), 0, borderText, -1);
    for (int row = kPanelTop + 1; row <= kPanelTop + kPanelHeight; ++row)
        Paint(s, p, kPanelLeft + 2, row, "", kPanelWidth, -1, kSgr[0] + 10);
    for (int row = kPanelTop; row < kPanelTop + kPanelHeight; ++row)
        Paint(s, p, kPanelLeft, row, "", kPanelWidth, -1, menu);
    Paint(s, p, Centred(kPanelLeft, kPanelWidth, 9), kPanelTop + 1, "Main Menu", 0, menuText, -1);
    Paint(s, p, Centred(kPanelLeft, kPanelWidth, 11), kPanelTop + 2, "~~~~~~~~~~~", 0, menuText,
          -1);
    const char* items[] = {"1. Add New", "2. Modify", "3. Delete", "4. View", "5. Quit"};
    for (int i = 0; i < 5; ++i)
        Paint(s, p, kPanelLeft + 12, kPanelTop + 4 + i, items[i], 0, menuText, -1);
    if (length(2) > 0)
        Paint(s, p, Centred(kPanelLeft, kPanelWidth, length(2)), kPromptRow, Shown(r, 2), 0,
              menuText, -1);
    if (!message.empty())
        Paint(s, p, Centred(1, kWidth, static_cast<int>(message.size())), kMessageRow, message, 0,
              menuText, -1);
    return s;
}

// Where the cursor must wait, as tmux counts (from 0): one blank after the
// prompt.
std::string PromptCursor(const Place& p) {
    const int n = static_cast<int>(std::strlen(Bytes(2)));
    const int end = Centred(kPanelLeft, kPanelWidth, n) + n;
    return "1 " + std::to_string(p.left + end) + " " + std::to_string(p.top + kPromptRow - 1);
}

// --- reading tmux's screen ----------------------------------------------------

// The screen from `capture-pane -p -e -N`: characters with the colours
// that tmux's SGR sequences give them (each line carries on the state of
// the one before).
Screen Parse(const std::string& captured) {
    Screen s(1);
    int fg = 39, bg = 49;
    for (size_t i = 0; i < captured.size();) {
        const char c = captured[i];
        if (c == '\033' && i + 1 < captured.size() && captured[i + 1] == '[') {
            const size_t end = captured.find('m', i);
            if (end == std::string::npos) break;
            std::string params = captured.substr(i + 2, end - i - 2);
            std::vector<int> codes;
            for (size_t at = 0; at <= params.size();) {
                const size_t semi = std::min(params.find(';', at), params.size());
                codes.push_back(std::atoi(params.substr(at, semi - at).c_str()));
                at = semi + 1;
            }
            for (size_t k = 0; k < codes.size(); ++k) {
                const int code = codes[k];
                if (code == 0) fg = 39, bg = 49;
                if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97) || code == 39)
                    fg = code;
                if ((code >= 40 && code <= 47) || (code >= 100 && code <= 107) || code == 49)
                    bg = code;
                if ((code == 38 || code == 48) && k + 2 < codes.size() && codes[k + 1] == 5) {
                    const int n = codes[k + 2];  // 256 colours: the first 16 as SGR codes
                    const int sgr = n < 8 ? 30 + n : n < 16 ? 90 + n - 8 : -n;
                    (code == 38 ? fg : bg) = code == 38 ? sgr : sgr + 10;
                    k += 2;
                }
            }
            i = end + 1;
        } else if (c == '\n') {
            s.emplace_back();
            ++i;
        } else {
            size_t length = 1;
            while (i + length < captured.size() &&
                   (static_cast<unsigned char>(captured[i + length]) >> 6) == 2)
                ++length;
            s.back().push_back(Cell{captured.substr(i, length), fg, bg});
            i += length;
        }
    }
    if (!s.empty() && s.back().empty()) s.pop_back();
    return s;
}

// The screen as text, one line a row, for messages.
std::string Text(const Screen& s) {
    std::string text;
    for (const auto& row : s) {
        std::string line;
        for (const Cell& cell : row) line += cell.c;
        line.erase(line.find_last_not_of(' ') + 1);
        text += line + "\n";
    }
    return text;
}

// The first difference between two screens ("" when there is none):
// characters everywhere, backgrounds everywhere, foregrounds where there
// is a character to see. tmux leaves off the cells of a row after the last
// one written, so a cell missing from `got` must be a blank; its colour
// is not known.
std::string Difference(const Screen& want, const Screen& got) {
    if (want.size() != got.size())
        return std::to_string(got.size()) + " rows, not " + std::to_string(want.size());
    for (size_t y = 0; y < want.size(); ++y) {
        if (want[y].size() < got[y].size())
            return "row " + std::to_string(y + 1) + " has " + std::to_string(got[y].size()) +
                   " cells, not " + std::to_string(want[y].size());
        for (size_t x = 0; x < want[y].size(); ++x) {
            const Cell& w = want[y][x];
            const std::string at =
                " at column " + std::to_string(x + 1) + ", row " + std::to_string(y + 1);
            if (x >= got[y].size()) {
                if (w.c != " ") return "nothing, not \"" + w.c + "\"" + at;
                continue;
            }
            const Cell& g = got[y][x];
            if (w.c != g.c) return "\"" + g.c + "\", not \"" + w.c + "\"" + at;
            if (w.bg != g.bg)
                return "background " + std::to_string(g.bg) + ", not " + std::to_string(w.bg) + at;
            if (w.c != " " && w.fg != g.fg)
                return "foreground " + std::to_string(g.fg) + ", not " + std::to_string(w.fg) + at;
        }
    }
    return "";
}

// --- the terminal ---------------------------------------------------------------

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
// The pane runs the program, then prints its exit code in whatever state
// the program left the terminal, and stays open. The shell ignores Ctrl+C
// itself (the program does not: a trap is reset for it).
struct Terminal {
    std::string tmux;  // the tmux command line up to its subcommand
    bool started = false;

    std::filesystem::path socket;  // a new one for every terminal

    Terminal(const std::filesystem::path& socketStem, const std::filesystem::path& folder,
             const std::string& command, const Place& p)
        : socket(socketStem.string() + "-" + std::to_string(++count)) {
        tmux = "tmux -S " + socket.string() + " -f /dev/null";
        const std::filesystem::path script = folder / "in_tmux.sh";
        WriteAll(script, "#!/bin/sh\ntrap true INT\n" + command +
                             "\nprintf '[exit %d]' $?\nexec sleep 600\n");
        chmod(script.c_str(), 0755);
        started = Run(tmux + " new-session -d -x " + std::to_string(p.columns) + " -y " +
                      std::to_string(p.rows) + " " + script.string()) == 0;
    }
    ~Terminal() {
        Run(tmux + " kill-server 2>/dev/null");
        std::filesystem::remove(socket);
    }
    static inline int count = 0;

    Screen Capture() const { return Parse(Output(tmux + " capture-pane -p -e -N 2>&1")); }
    std::string Raw() const { return Output(tmux + " capture-pane -p -e 2>&1"); }
    // "cursor x y": whether the cursor is shown, and where (from 0).
    std::string Cursor() const {
        return Output(tmux + " display-message -p '#{cursor_flag} #{cursor_x} #{cursor_y}'");
    }
    // "cursor wrap alternate": the modes a program may leave behind.
    std::string Modes() const {
        return Output(tmux + " display-message -p '#{cursor_flag} #{wrap_flag} #{alternate_on}'");
    }
    void Keys(const std::string& keys) const { Run(tmux + " send-keys " + keys); }
    // Types `text` as it is, then Enter.
    void Type(const std::string& text) const {
        Run(tmux + " send-keys -l '" + text + "'");
        Keys("Enter");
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

// --- the checks -------------------------------------------------------------------

// Waits for the menu's screen with `message`, the cursor after the prompt.
bool CheckMenu(const Record& r, const std::string& label, const Terminal& t, const Place& p,
               const std::string& message) {
    const Screen want = Expected(r, p, message);
    const std::string cursor = PromptCursor(p) + "\n";
    Screen got;
    std::string shownCursor;
    if (WaitFor([&] {
            got = t.Capture();
            shownCursor = t.Cursor();
            return Difference(want, got).empty() && shownCursor == cursor;
        }))
        return true;
    Fail(label + ": the menu is not shown as expected: " + Difference(want, got) +
         "\n--- expected:\n" + Text(want) + "--- shown:\n" + Text(got) +
         "--- cursor (shown x y) expected " + cursor + "    and shown " + shownCursor);
    return false;
}

// Waits for the program's end and checks that the terminal is as it was:
// the main screen back, beginning with `start` and showing `exitLine`, no
// attributes anywhere, the cursor shown, autowrap on.
void CheckRestored(const std::string& label, const Terminal& t, const std::string& start,
                   const std::string& exitLine) {
    std::string raw, modes;
    const bool ended = WaitFor([&] {
        raw = t.Raw();
        modes = t.Modes();
        return raw.find(exitLine) != std::string::npos;
    });
    if (!ended || raw.rfind(start, 0) != 0 || raw.find('\033') != std::string::npos ||
        modes != "1 1 0\n")
        Fail(label + ": the terminal is not left as it was: expected \"" + Visible(start) +
             "\" at the top, \"" + exitLine + "\" and no attributes, shown:\n" + Visible(raw) +
             "\n--- cursor shown, autowrap, second screen: " + modes + "    (expected 1 1 0)");
}

// The ways a user ends the program at its prompt, as tmux send-keys names
// the keys, and the exit code each gives.
const struct {
    const char* name;
    const char* keys;
    const char* exitLine;
} kEndings[] = {
    {"\"5\"", "5 Enter", "[exit 0]"},
    {"end of input (Ctrl+D)", "C-d", "[exit 0]"},
    {"Ctrl+C", "C-c", "[exit 130]"},
};

// At 80 x 25 the menu of the design, then each way out.
void CheckDesign(const Record& r, const std::string& label, const std::filesystem::path& program,
                 const std::filesystem::path& folder, const std::filesystem::path& socket) {
    const Place p = PlaceIn(kWidth, kHeight);
    for (const auto& ending : kEndings) {
        const std::string what = label + ", ended by " + ending.name;
        const Terminal t(socket, folder, program.string(), p);
        if (!t.started) return Fail(what + ": tmux does not start");
        if (!CheckMenu(r, what, t, p, "")) continue;
        t.Keys(ending.keys);
        CheckRestored(what, t, ending.exitLine, ending.exitLine);
    }
}

const char kRefused[] = "Please choose 1, 2, 3, 4 or 5.";
const char kAdded[] = "Add New: write the code that adds a record in AddRecord.";

// Sizes, long lines and the plain menus, with the default design.
void CheckTerminals(const Record& r, const std::string& label, const std::filesystem::path& program,
                    const std::filesystem::path& folder, const std::filesystem::path& socket) {
    // Long lines, typed at 80 x 25, 80 x 24 and 100 x 40: afterwards the
    // screen is the menu's again, with nothing left of the line.
    for (const auto& [columns, rows] : {std::pair{80, 25}, {80, 24}, {100, 40}}) {
        const Place p = PlaceIn(columns, rows);
        const std::string what =
            label + " at " + std::to_string(columns) + " x " + std::to_string(rows);
        const Terminal t(socket, folder, program.string(), p);
        if (!t.started) return Fail(what + ": tmux does not start");
        if (!CheckMenu(r, what, t, p, "")) continue;
        t.Type("abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        if (!CheckMenu(r, what + ", after a line of 62", t, p, kRefused)) continue;
        t.Type(std::string(10000, 'x'));
        if (!CheckMenu(r, what + ", after a line of 10,000", t, p, kRefused)) continue;
        t.Type("1");
        if (!CheckMenu(r, what + ", after the long lines and 1", t, p, kAdded)) continue;
        t.Keys("5 Enter");
        CheckRestored(what, t, "[exit 0]", "[exit 0]");
    }

    // Too small, or a dumb terminal: the plain menu, no escape sequence.
    const struct {
        const char* name;
        int columns, rows;
        const char* environment;
        const char* first;  // the first line shown
    } kPlain[] = {
        {"at 60 x 20", 60, 20, "", "This menu needs 80 x 24; this terminal is 60 x 20."},
        {"at 80 x 23", 80, 23, "", "This menu needs 80 x 24; this terminal is 80 x 23."},
        {"with TERM=dumb", 80, 25, "TERM=dumb ", ""},
    };
    for (const auto& plain : kPlain) {
        const std::string what = label + " " + plain.name;
        const Terminal t(socket, folder, plain.environment + program.string(),
                         PlaceIn(plain.columns, plain.rows));
        if (!t.started) return Fail(what + ": tmux does not start");
        const std::string first = plain.first;
        const std::string start = (first.empty() ? "" : first + "\n") + "\n" + Bytes(0) + "\n" +
                                  Bytes(1) + "\n\nMain Menu\n1. Add New\n";
        const std::string prompt = std::string("\n5. Quit\n\n") + Bytes(2);
        std::string raw;
        if (!WaitFor([&] {
                raw = t.Raw();
                return raw.rfind(start, 0) == 0 && raw.find(prompt) != std::string::npos;
            }) ||
            raw.find('\033') != std::string::npos || t.Modes() != "1 1 0\n") {
            Fail(what + ": not the plain menu: " + Visible(raw) + "\n--- modes " + t.Modes());
            continue;
        }
        t.Keys("5 Enter");
        CheckRestored(what, t, start, "[exit 0]");
    }
}

// A student's edit that ends in a Pascal runtime error: ReadLn of a number
// given letters. The terminal must be as it was when the error shows.
void CheckRuntimeError(const std::string& label, const std::filesystem::path& folder,
                       const std::filesystem::path& socket) {
    const std::filesystem::path edited = folder / "runtime-error";
    if (!EditProgram(folder, edited, "Menu.pas", "procedure AddRecord;\r\nbegin\r\n",
                     "procedure AddRecord;\r\nvar\r\n  Age: Integer;\r\nbegin\r\n"
                     "  ReadLn(Age);\r\n"))
        return;
    const std::string what = label + ", a runtime error";
    const std::filesystem::path program = Compile("fpc", edited, what);
    if (program.empty()) return;
    const Place p = PlaceIn(kWidth, kHeight);
    const Terminal t(socket, edited, program.string(), p);
    if (!t.started) return Fail(what + ": tmux does not start");
    WaitFor([&] { return t.Cursor() == PromptCursor(p) + "\n"; });
    t.Type("1");
    t.Type("abc");
    CheckRestored(what, t, "Runtime error 106 at ", "[exit 106]");
}

}  // namespace

// --- main ---------------------------------------------------------------------------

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
            if (program.empty()) continue;
            CheckDesign(r, label, program, folder, socket);
            if (r.title != nullptr) continue;
            CheckTerminals(r, label, program, folder, socket);
            if (compiler == "fpc") CheckRuntimeError(label, folder, socket);
        }
    }
    StopGraphics();
    return Finish("every generated program showed its menu in tmux");
}
