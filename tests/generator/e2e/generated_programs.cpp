// End to end: generates Menu.c and Menu.pas from the real templates for the
// default record and for hostile ones, compiles each with every compiler
// named on the command line, runs the programs with piped input and checks
// exit codes and the texts they print, byte for byte.
//
// Usage: generated_programs <templates folder> <work folder> <compiler>...
// where a compiler is gcc, clang or fpc. Exit code 0 when every check holds.
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "buildmenu.h"
#include "graphics.h"
#include "menurecord.h"

namespace {

struct Record {
    const char* name;
    const char* title;
    const char* author;
    const char* prompt;
    int16_t back, border, borderText, menu, menuText;
};

// Cases beyond the default: every character class that breaks a literal or
// a format, code page 437 letters and control codes, empty texts, and texts
// of the longest lengths (33, 33, 25).
const Record kHostile[] = {
    {"quotes", "Today's \"Tasks\" \\ 100%", "%s%n%d 'O''Brien' \\\\", "Choice?\?( %% ) :", 15, 12,
     14, 1, 11},
    {"cp437", "Caf\x82 cr\x88me br\x81l\x82\x65 \x94\x9a", "\xb0\xb1\xb2\xdb\x01\x1f\x7f",
     "Wahl \x84\x94\x81:", 0, 9, 15, 13, 0},
    {"empty", "", "", "", 3, 3, 3, 3, 3},
    {"longest", "Title of 33 chars: '\"\\%?\?=\x82\xe9! end", "An author of thirty-three chars!!",
     "Prompt of 25 chars ?\?/%':", 7, 8, 10, 12, 14},
};

int failures = 0;

void Fail(const std::string& what) {
    std::fprintf(stderr, "FAIL: %s\n", what.c_str());
    ++failures;
}

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Runs a shell command line; returns its exit code (-1 if it did not exit).
int Run(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Visible(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 32 && c < 127) {
            out += static_cast<char>(c);
        } else {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", c);
            out += code;
        }
    }
    return out;
}

void SetRecord(const Record& r) {
    if (std::strlen(r.title) > kTitleMax || std::strlen(r.author) > kAuthorMax ||
        std::strlen(r.prompt) > kPromptMax)
        Fail(std::string(r.name) + ": a text is longer than its field");
    InitDataStruc();
    std::snprintf(ScrItem.title, sizeof ScrItem.title, "%s", r.title);
    std::snprintf(ScrItem.author, sizeof ScrItem.author, "%s", r.author);
    std::snprintf(ScrItem.prompt, sizeof ScrItem.prompt, "%s", r.prompt);
    ScrItem.backColor = r.back;
    ScrItem.borderColor = r.border;
    ScrItem.borderTextColor = r.borderText;
    ScrItem.menuColor = r.menu;
    ScrItem.menuTextColor = r.menuText;
}

// The SGR sequence the programs use for a pair of PC colours.
std::string Sgr(int foreground, int background) {
    static const int kCodes[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
    return "\033[0;" + std::to_string(kCodes[foreground]) + ";" +
           std::to_string(kCodes[background] + 10) + "m";
}

struct Input {
    const char* name;
    const char* bytes;
    const char* mustShow;  // a text the run must print, or nullptr
};

const Input kInputs[] = {
    {"quit", "5\n", nullptr},
    {"add then quit", "1\n5\n", "Add New: write the code"},
    {"refused then end of input", "7\n", "Please choose 1, 2, 3, 4 or 5."},
    {"end of input", "", nullptr},
    {"all stubs", "2\n3\n4\n 5 \n", "View: write the code"},
};

void CheckRuns(const std::string& label, const std::filesystem::path& program,
               const std::filesystem::path& folder) {
    const std::string restore = "\033[0m\033[2J\033[H\033[?25h";
    for (const Input& input : kInputs) {
        const std::string what =
            label + ", input \"" + Visible(input.bytes) + "\" (" + input.name + ")";
        WriteAll(folder / "input.txt", input.bytes);
        const int code =
            Run("timeout 10 " + program.string() + " < " + (folder / "input.txt").string() + " > " +
                (folder / "output.txt").string());
        if (code != 0) Fail(what + ": exit code " + std::to_string(code));
        const std::string out = ReadAll(folder / "output.txt");
        for (const char* text : {ScrItem.title, ScrItem.author, ScrItem.prompt}) {
            if (out.find(text) == std::string::npos)
                Fail(what + ": the text \"" + Visible(text) + "\" is not printed");
        }
        if (out.find(Sgr(ScrItem.borderTextColor, ScrItem.borderColor)) == std::string::npos)
            Fail(what + ": no border colours " +
                 Visible(Sgr(ScrItem.borderTextColor, ScrItem.borderColor)));
        if (out.find(Sgr(ScrItem.menuTextColor, ScrItem.menuColor)) == std::string::npos)
            Fail(what + ": no menu colours");
        if (out.find(Sgr(ScrItem.menuTextColor, ScrItem.backColor)) == std::string::npos)
            Fail(what + ": no background colour");
        if (out.find("Main Menu") == std::string::npos || out.find("5. Quit") == std::string::npos)
            Fail(what + ": menu lines missing");
        if (input.mustShow != nullptr && out.find(input.mustShow) == std::string::npos)
            Fail(what + ": \"" + input.mustShow + "\" is not printed");
        if (out.size() < restore.size() ||
            out.compare(out.size() - restore.size(), restore.size(), restore) != 0)
            Fail(what + ": the terminal is not restored at the end");
    }
}

void CheckCase(const std::string& name, const std::filesystem::path& templates,
               const std::filesystem::path& work, const std::vector<std::string>& compilers) {
    const std::filesystem::path folder = work / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string cSource = (folder / "Menu.c").string();
    const std::string pasSource = (folder / "Menu.pas").string();
    if (buildMenu((templates / "cMenu.scr").c_str(), cSource.c_str(), Language::C).status !=
        BuildStatus::kWritten)
        Fail(name + ": Menu.c not written");
    if (buildMenu((templates / "pasMenu.scr").c_str(), pasSource.c_str(), Language::Pascal)
            .status != BuildStatus::kWritten)
        Fail(name + ": Menu.pas not written");

    for (const std::string& compiler : compilers) {
        const std::string label = name + " with " + compiler;
        const std::filesystem::path program = folder / ("menu_" + compiler);
        std::string command;
        if (compiler == "fpc") {
            // -Sew stops at the first warning; the check below also catches
            // any warning line that does not stop it.
            command = "fpc -vw -Sew -FE" + folder.string() + " -o" + program.string() + " " +
                      pasSource + " > " + (folder / "fpc.log").string() + " 2>&1";
        } else {
            command = compiler + " -std=c99 -Wall -Wextra -pedantic -Werror -o " +
                      program.string() + " " + cSource + " > " +
                      (folder / (compiler + ".log")).string() + " 2>&1";
        }
        if (Run(command) != 0) {
            Fail(label + ": does not compile: " + ReadAll(folder / (compiler + ".log")));
            continue;
        }
        if (compiler == "fpc" && ReadAll(folder / "fpc.log").find("Warning") != std::string::npos)
            Fail(label + ": warnings: " + ReadAll(folder / "fpc.log"));
        CheckRuns(label, program, folder);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <templates> <work> <compiler>...\n", argv[0]);
        return 2;
    }
    // buildMenu draws its progress dots; the headless screen takes them.
    registerbgidriver(&EGAVGA_driver);
    int driver = DETECT, mode;
    initgraph(&driver, &mode, "");

    const std::filesystem::path templates = argv[1], work = argv[2];
    const std::vector<std::string> compilers(argv + 3, argv + argc);

    InitDataStruc();
    CheckCase("default", templates, work, compilers);
    for (const Record& r : kHostile) {
        SetRecord(r);
        CheckCase(r.name, templates, work, compilers);
    }
    closegraph();
    if (failures == 0) std::printf("every generated program compiled, ran and printed its texts\n");
    return failures == 0 ? 0 : 1;
}
