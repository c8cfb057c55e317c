// Sections: expected screens; reading tmux's screen; the terminal; checks.
#include "terminal.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "scritem.h"

namespace e2e {

// --- expected screens ---------------------------------------------------------

namespace {

// SGR colour codes for the PC colours, as the programs use them.
constexpr int kSgr[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};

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

}  // namespace

const std::vector<std::string> kItems = {"1. Add New", "2. Modify", "3. Delete", "4. View",
                                         "5. Quit"};

Place PlaceIn(int columns, int rows) {
    const int height = rows < kHeight ? rows : kHeight;
    return {columns, rows, (columns - kWidth) / 2, (rows - height) / 2, height};
}

// The design's texts are measured in bytes, as the programs measure them
// (code page 437, one byte a cell), and shown as UTF-8; the message is
// UTF-8 and measured in characters.
Screen Expected(const Record& r, const Place& p, const std::string& message,
                const std::vector<std::string>& items) {
    const int back = kSgr[ScrItem.backColor] + 10, menuText = kSgr[ScrItem.menuTextColor];
    const int border = kSgr[ScrItem.borderColor] + 10, borderText = kSgr[ScrItem.borderTextColor];
    const int menu = kSgr[ScrItem.menuColor] + 10;
    Screen s(static_cast<size_t>(p.rows),
             std::vector<Cell>(static_cast<size_t>(p.columns), Cell{" ", 39, back}));
    for (int row : {1, p.height}) Paint(s, p, 1, row, "", kWidth, -1, border);
    // A text's cells: one a byte of the design's code page 437, one a
    // letter of a text written into the program in UTF-8.
    const auto length = [&r](int text) { return static_cast<int>(Cells(Shown(r, text)).size()); };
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
    for (size_t i = 0; i < items.size(); ++i)
        Paint(s, p, kPanelLeft + 12, kPanelTop + 4 + static_cast<int>(i), items[i], 0, menuText,
              -1);
    if (length(2) > 0)
        Paint(s, p, Centred(kPanelLeft, kPanelWidth, length(2)), kPromptRow, Shown(r, 2), 0,
              menuText, -1);
    if (!message.empty())
        Paint(s, p, Centred(1, kWidth, static_cast<int>(Cells(message).size())), kMessageRow,
              message, 0, menuText, -1);
    return s;
}

// One blank after the prompt, as tmux counts (from 0).
std::string PromptCursor(const Place& p) {
    const int n = static_cast<int>(std::strlen(Bytes(2)));
    const int end = Centred(kPanelLeft, kPanelWidth, n) + n;
    return "1 " + std::to_string(p.left + end) + " " + std::to_string(p.top + kPromptRow - 1);
}

// --- reading tmux's screen ----------------------------------------------------

namespace {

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

}  // namespace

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

// Characters everywhere, backgrounds everywhere, foregrounds where there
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

namespace {

std::atomic<int> terminals{0};  // numbers the sockets of one run

// `text` as one word of a shell command line, in double quotes.
std::string DoubleQuoted(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '$' || c == '"' || c == '\\' || c == '`') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace

void UseUtf8Locale() {
    setenv("LANG", "C.UTF-8", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
}

std::filesystem::path SocketStem(const std::string& what) {
    return std::filesystem::temp_directory_path() /
           ("zentrello-" + what + "-" + std::to_string(getpid()));
}

Terminal::Terminal(const std::filesystem::path& socketStem, const std::filesystem::path& folder,
                   const std::string& command, const Place& p, bool jobControl)
    : socket(socketStem.string() + "-" + std::to_string(++terminals)),
      pidFile(folder / ("pid-" + std::to_string(terminals.load()))) {
    tmux = "tmux -S " + socket.string() + " -f /dev/null";
    // The program runs under its own shell's process id, written first.
    const std::string program =
        "sh -c 'echo $$ > " + pidFile.string() + "; exec env " + command + "'";
    std::string pane;
    if (jobControl) {
        // Each prompt shows the exit code of the command before it.
        pane = "env PS1='$ ' PROMPT_COMMAND='printf \"[exit %d]\" $?' bash --norc --noprofile -i";
    } else {
        const std::filesystem::path script = folder / ("in_tmux-" + socket.filename().string());
        WriteAll(script, "#!/bin/sh\ntrap true INT QUIT\n" + program +
                             "\nprintf '[exit %d]' $?\nexec sleep 600\n");
        // Read by a shell, not executed: while the threads of a driver fork,
        // a child can still hold the script open for writing, and executing
        // it then fails with "text file busy", ending the pane at once.
        pane = "/bin/sh " + script.string();
    }
    std::filesystem::remove(pidFile);
    started = Run(tmux + " new-session -d -x " + std::to_string(p.columns) + " -y " +
                  std::to_string(p.rows) + " " + DoubleQuoted(pane)) == 0;
    if (started && jobControl) {
        // The shell's own line is cleared away before the program starts.
        Run(tmux + " send-keys -l " + DoubleQuoted("clear; " + program));
        Keys("Enter");
    }
}

Terminal::~Terminal() {
    Run(tmux + " kill-server 2>/dev/null");
    std::filesystem::remove(socket);
}

Screen Terminal::Capture() const {
    return Parse(Output(tmux + " capture-pane -p -e -N 2>&1"));
}
std::string Terminal::Raw() const {
    return Output(tmux + " capture-pane -p -e 2>&1");
}
std::string Terminal::Plain() const {
    return Output(tmux + " capture-pane -p 2>&1");
}
std::string Terminal::Cursor() const {
    return Output(tmux + " display-message -p '#{cursor_flag} #{cursor_x} #{cursor_y}'");
}
std::string Terminal::Modes() const {
    return Output(tmux + " display-message -p '#{cursor_flag} #{wrap_flag} #{alternate_on}'");
}
void Terminal::Keys(const std::string& keys) const {
    Run(tmux + " send-keys " + keys);
}
void Terminal::Type(const std::string& text) const {
    if (!text.empty()) Run(tmux + " send-keys -l '" + text + "'");
    Keys("Enter");
}
void Terminal::Resize(int columns, int rows) const {
    Run(tmux + " resize-window -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}
bool Terminal::Signal(int signal) const {
    std::string pid;
    WaitFor([&] { return !(pid = ReadAll(pidFile)).empty() && pid.back() == '\n'; });
    const int number = std::atoi(pid.c_str());
    return number > 0 && kill(number, signal) == 0;
}

// --- checks -------------------------------------------------------------------

bool CheckMenu(const Record& r, const std::string& label, const Terminal& t, const Place& p,
               const std::string& message, const std::vector<std::string>& items) {
    const Screen want = Expected(r, p, message, items);
    const std::string cursor = PromptCursor(p) + "\n";
    Screen got;
    std::string shownCursor, modes;
    if (WaitFor([&] {
            got = t.Capture();
            shownCursor = t.Cursor();
            modes = t.Modes();
            return Difference(want, got).empty() && shownCursor == cursor && modes == "1 0 1\n";
        }))
        return true;
    Fail(label + ": the menu is not shown as expected: " + Difference(want, got) +
         "\n--- expected:\n" + Text(want) + "--- shown:\n" + Text(got) +
         "--- cursor (shown x y) expected " + cursor + "    and shown " + shownCursor +
         "--- cursor shown, autowrap, second screen: " + modes + "    (expected 1 0 1)");
    return false;
}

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

bool CheckOrdinary(const std::string& label, const Terminal& t,
                   const std::vector<std::string>& texts) {
    std::string plain, raw, modes;
    // tmux leaves off the blanks at the end of a line.
    const auto shown = [&] {
        for (std::string text : texts) {
            text.erase(text.find_last_not_of(' ') + 1);
            if (plain.find(text) == std::string::npos) return false;
        }
        return true;
    };
    if (WaitFor([&] {
            plain = t.Plain();
            raw = t.Raw();
            modes = t.Modes();
            return shown() && modes == "1 1 0\n" && raw.find('\033') == std::string::npos;
        }))
        return true;
    std::string wanted;
    for (const std::string& text : texts) wanted += "\n    \"" + Visible(text) + "\"";
    Fail(label + ": not the ordinary screen showing" + wanted + "\n--- shown:\n" + Visible(raw) +
         "\n--- cursor shown, autowrap, second screen: " + modes + "    (expected 1 1 0)");
    return false;
}

}  // namespace e2e
