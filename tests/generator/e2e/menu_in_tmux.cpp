// End to end in a real terminal: runs the generated programs in tmux in a
// UTF-8 locale and checks, cell for cell, text and colours, that the screen
// shows the menu of the preview: the title and the author centred in their
// bars, the panel and its shadow, the menu lines and the prompt, each
// letter as code page 437 draws it. Then ends the program (the Quit item,
// Ctrl+D, Ctrl+C, Ctrl+\ and signals) and checks that the terminal is left
// as it was: the main screen back, no attributes, the cursor shown,
// autowrap on.
//
// For the default design it also checks the sizes (80 x 24, centred at
// 100 x 40, the plain menu at 60 x 20 and under TERM=dumb), resizing,
// Ctrl+Z and fg, long typed lines, a procedure's own screen, and a Pascal
// runtime error in a student's edit.
//
// Usage: menu_in_tmux <templates folder> <work folder> <compiler>...
// where a compiler is gcc, clang or fpc. Each run has a tmux server of its
// own on a private socket, so no user's tmux is touched.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "programs.h"
#include "terminal.h"

using namespace e2e;

namespace {

// The ways a user or the system ends the program at its prompt, and the
// exit code each gives: signals end it as they would any program (the
// shell reports 128 + the signal's number), except that Free Pascal turns
// a segmentation fault and SIGFPE into its runtime errors 216 and 200.
const struct {
    const char* name;
    const char* keys;  // as tmux send-keys names them, or nullptr
    int signal;        // sent to the program when there are no keys
    const char* exitLine;
    const char* pascalExitLine;  // where Pascal's differs, else nullptr
} kEndings[] = {
    {"the Quit item", "5 Enter", 0, "[exit 0]", nullptr},
    {"end of input (Ctrl+D)", "C-d", 0, "[exit 0]", nullptr},
    // "1" ends without a line end at the first Ctrl+D, then the input
    // ends for good: Add New runs, and nothing waits for a third.
    {"1, Ctrl+D, Ctrl+D", "1 C-d C-d", 0, "[exit 0]", nullptr},
    {"Ctrl+C", "C-c", 0, "[exit 130]", nullptr},
    {"Ctrl+\\", "'C-\\'", 0, "[exit 131]", nullptr},
    {"SIGHUP", nullptr, SIGHUP, "[exit 129]", nullptr},
    {"SIGTERM", nullptr, SIGTERM, "[exit 143]", nullptr},
    {"SIGSEGV", nullptr, SIGSEGV, "[exit 139]", "[exit 216]"},
    {"SIGABRT", nullptr, SIGABRT, "[exit 134]", nullptr},
    {"SIGFPE", nullptr, SIGFPE, "[exit 136]", "[exit 200]"},
};

// At 80 x 25 the menu of the design, then each way out.
void CheckDesign(const Record& r, const std::string& label, const std::string& compiler,
                 const std::filesystem::path& program, const std::filesystem::path& folder,
                 const std::filesystem::path& socket) {
    const Place p = PlaceIn(kWidth, kHeight);
    const bool pascal = compiler.rfind("fpc", 0) == 0;
    for (const auto& ending : kEndings) {
        // Every way out for the default design; the usual ones for the rest.
        if (r.title != nullptr && ending.keys == nullptr) continue;
        const std::string what = label + ", ended by " + ending.name;
        const Terminal t(socket, folder, program.string(), p);
        if (!t.started) return Fail(what + ": tmux does not start");
        if (!CheckMenu(r, what, t, p, "")) continue;
        if (ending.keys != nullptr) {
            t.Keys(ending.keys);
        } else if (!t.Signal(ending.signal)) {
            Fail(what + ": the signal cannot be sent");
            continue;
        }
        const char* exitLine =
            pascal && ending.pascalExitLine != nullptr ? ending.pascalExitLine : ending.exitLine;
        CheckRestored(what, t, "", exitLine);
    }
}

const char kRefused[] = "Please choose 1, 2, 3, 4 or 5.";
const char kAdded[] = "Add New: write the code that adds a record in AddRecord.";
const char kPause[] = "Press Enter to return to the menu.";

// Sizes, long lines, resizing, Ctrl+Z and the plain menus, with the
// default design.
void CheckTerminals(const Record& r, const std::string& label, const std::filesystem::path& program,
                    const std::filesystem::path& folder, const std::filesystem::path& socket) {
    // Long lines, typed at 80 x 25, 80 x 24 and 100 x 40: afterwards the
    // screen is the menu's again, with nothing left of the line. Then an
    // item's procedure, on the terminal's ordinary screen, and the menu
    // again after Enter.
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
        if (!CheckOrdinary(what + ", after the long lines and 1", t, {kAdded, kPause})) continue;
        t.Type("");
        if (!CheckMenu(r, what + ", after Enter", t, p, "")) continue;
        t.Keys("5 Enter");
        CheckRestored(what, t, std::string(kAdded) + "\n\n" + kPause, "[exit 0]");
    }

    // Resizing: drawn again at once for the new size, in both directions:
    // the full screen, the author on row 24, the plain menu, and back. The
    // plain menu of a shrunk terminal stays on the second screen, so the
    // procedure's output then starts at the top of the user's own screen.
    {
        const std::string what = label + ", resized";
        const Terminal t(socket, folder, program.string(), PlaceIn(132, 50));
        if (!t.started) return Fail(what + ": tmux does not start");
        const struct {
            int columns, rows;
            bool full;
        } kSizes[] = {
            {132, 50, true}, {40, 10, false}, {80, 24, true}, {60, 20, false}, {100, 40, true}};
        for (const auto& size : kSizes) {
            const std::string at =
                what + " to " + std::to_string(size.columns) + " x " + std::to_string(size.rows);
            t.Resize(size.columns, size.rows);
            if (size.full) {
                if (!CheckMenu(r, at, t, PlaceIn(size.columns, size.rows), "")) return;
                continue;
            }
            std::string plain;
            if (!WaitFor([&] {
                    plain = t.Plain();
                    return plain.find("5. Quit\n\n" + std::string(Bytes(2))) != std::string::npos &&
                           t.Modes() == "1 1 1\n";
                }))
                return Fail(at + ": not the plain menu on the second screen:\n" + Visible(plain) +
                            "\n--- modes " + t.Modes() + " (expected 1 1 1)");
        }
        t.Type("1");
        if (!CheckOrdinary(what + ", then 1", t, {kAdded, kPause})) return;
        t.Type("");
        if (!CheckMenu(r, what + ", then Enter", t, PlaceIn(100, 40), "")) return;
        t.Keys("5 Enter");
        CheckRestored(what, t, std::string(kAdded) + "\n\n" + kPause, "[exit 0]");
    }

    // Ctrl+Z gives the shell its own screen back; fg draws the menu again
    // at once, without a key.
    {
        const std::string what = label + ", Ctrl+Z and fg";
        const Place p = PlaceIn(kWidth, kHeight);
        const Terminal t(socket, folder, program.string(), p, true);
        if (!t.started) return Fail(what + ": tmux does not start");
        if (!CheckMenu(r, what, t, p, "")) return;
        t.Keys("C-z");
        if (!CheckOrdinary(what + ", stopped", t, {"Stopped"})) return;
        t.Type("fg");
        if (!CheckMenu(r, what + ", after fg", t, p, "")) return;
        t.Keys("5 Enter");
        CheckRestored(what, t, "", "[exit 0]");
    }

    // Too small, or a dumb terminal: the plain menu, no escape sequence. A
    // terminal that reports 0 x 0 is measured by COLUMNS and LINES.
    const struct {
        const char* name;
        int columns, rows;
        const char* environment;
        const char* before;  // a command run first, or nullptr
        const char* first;   // the first line shown
    } kPlain[] = {
        {"at 60 x 20", 60, 20, "", nullptr, "This menu needs 80 x 24; this terminal is 60 x 20."},
        {"at 80 x 23", 80, 23, "", nullptr, "This menu needs 80 x 24; this terminal is 80 x 23."},
        {"with TERM=dumb", 80, 25, "TERM=dumb ", nullptr, ""},
        {"reporting 0 x 0, with COLUMNS=70 and LINES=30", 80, 25, "COLUMNS=70 LINES=30 ",
         "stty rows 0 cols 0", "This menu needs 80 x 24; this terminal is 70 x 30."},
    };
    for (const auto& plain : kPlain) {
        const std::string what = label + " " + plain.name;
        const std::string command =
            plain.before == nullptr
                ? program.string()
                : "sh -c \"" + std::string(plain.before) + " && exec " + program.string() + "\"";
        const Terminal t(socket, folder, plain.environment + command,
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
                     "  ReadLn(Age);\r\n  WriteLn(Age);\r\n"))
        return;
    const std::string what = label + ", a runtime error";
    const std::filesystem::path program = Compile("fpc", edited, what);
    if (program.empty()) return;
    const Place p = PlaceIn(kWidth, kHeight);
    const Terminal t(socket, edited, program.string(), p);
    if (!t.started) return Fail(what + ": tmux does not start");
    WaitFor([&] { return t.Cursor() == PromptCursor(p) + "\n"; });
    t.Type("1");
    // Letters typed while the menu is still up are echoed on its screen and
    // leave with it, so the letters wait for the ordinary screen.
    if (!WaitFor([&] { return t.Modes() == "1 1 0\n"; }))
        return Fail(what + ": the menu does not make way: " + t.Modes());
    t.Type("abc");
    CheckRestored(what, t, "abc\nRuntime error 106 at ", "[exit 106]");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <templates> <work> <compiler>...\n", argv[0]);
        return 2;
    }
    UseUtf8Locale();
    StartGraphics();
    const std::filesystem::path templates = argv[1], work = argv[2];
    const std::filesystem::path socket = SocketStem("tmux");
    const std::vector<std::string> compilers(argv + 3, argv + argc);
    for (const Record& r : kRecords) {
        const std::filesystem::path folder = work / r.name;
        if (!Generate(r, templates, folder)) continue;
        for (const std::string& compiler : compilers) {
            const std::string label = std::string(r.name) + " with " + compiler;
            const std::filesystem::path program = Compile(compiler, folder, label);
            if (program.empty()) continue;
            CheckDesign(r, label, compiler, program, folder, socket);
            if (r.title != nullptr) continue;
            CheckTerminals(r, label, program, folder, socket);
            if (compiler == "fpc") CheckRuntimeError(label, folder, socket);
        }
    }
    StopGraphics();
    return Finish("every generated program showed its menu in tmux");
}
