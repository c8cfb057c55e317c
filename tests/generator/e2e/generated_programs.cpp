// End to end: generates Menu.c and Menu.pas from the real templates for the
// records of programs.cpp, compiles each with every compiler named on the
// command line, runs the programs with piped input and checks exit codes,
// colours and the texts they print, as the UTF-8 a terminal must show.
//
// Usage: generated_programs <templates folder> <work folder> <compiler>...
// where a compiler is gcc, clang, fpc (compiled and run), mingw or
// fpc-windows (compiled only, see programs.h). Exit code 0 when every check
// holds.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "menurecord.h"
#include "programs.h"

using namespace e2e;

namespace {

// Where `bytes` stops being well-formed UTF-8 (npos: nowhere). A code page
// 437 byte that went out unconverted breaks it.
size_t BadUtf8(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : 0;
        if (length == 0 || i + length > bytes.size()) return i;
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(bytes[i + k]) >> 6) != 2) return i;
        }
        i += length;
    }
    return std::string::npos;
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

void CheckRuns(const Record& r, const std::string& label, const std::filesystem::path& program,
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
        if (const size_t bad = BadUtf8(out); bad != std::string::npos)
            Fail(what + ": the output is not UTF-8 from byte " + std::to_string(bad) + ": " +
                 Visible(out.substr(bad, 16)));
        for (int text = 0; text < 3; ++text) {
            if (out.find(Shown(r, text)) == std::string::npos)
                Fail(what + ": the text \"" + Visible(Bytes(text)) + "\" is not printed as \"" +
                     Shown(r, text) + "\"");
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

// The first line of `text` without its line end.
std::string FirstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// A program begins with its template's first line that is not a note (a
// line that begins with the skip directive): a note too long for the skip
// directive would leave its tail, or its line end, at the top.
void CheckNotesVanish(const std::filesystem::path& templates, const std::filesystem::path& folder,
                      const std::string& label) {
    const struct {
        const char* templ;
        const char* output;
    } files[] = {{"cMenu.scr", "Menu.c"}, {"pasMenu.scr", "Menu.pas"}};
    for (const auto& f : files) {
        std::string rest = ReadAll(templates / f.templ);
        while (rest.rfind("\x02*", 0) == 0) rest.erase(0, rest.find('\n') + 1);
        const std::string expected = FirstLine(rest);
        const std::string shown = FirstLine(ReadAll(folder / f.output));
        if (shown != expected)
            Fail(label + ": " + f.output + " begins with \"" + Visible(shown) + "\", not \"" +
                 expected + "\"");
    }
}

void CheckCase(const Record& r, const std::filesystem::path& templates,
               const std::filesystem::path& work, const std::vector<std::string>& compilers) {
    const std::filesystem::path folder = work / r.name;
    if (!Generate(r, templates, folder)) return;
    CheckNotesVanish(templates, folder, r.name);
    for (const std::string& compiler : compilers) {
        const std::string label = std::string(r.name) + " with " + compiler;
        const std::filesystem::path program = Compile(compiler, folder, label);
        if (!program.empty() && Runs(compiler)) CheckRuns(r, label, program, folder);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <templates> <work> <compiler>...\n", argv[0]);
        return 2;
    }
    StartGraphics();
    const std::filesystem::path templates = argv[1], work = argv[2];
    const std::vector<std::string> compilers(argv + 3, argv + argc);
    for (const Record& r : kRecords) CheckCase(r, templates, work, compilers);
    StopGraphics();
    if (Failures() == 0)
        std::printf("every generated program compiled, ran and printed its texts\n");
    return Failures() == 0 ? 0 : 1;
}
