// End to end: generates Menu.c and Menu.pas from the real templates for the
// records of programs.cpp, compiles each with every compiler named on the
// command line, runs the programs with their output in a file and checks
// exit codes and the plain menu they print, as the UTF-8 a terminal must
// show. For the default design it also runs one table of input lines over
// every program (the same outcomes, the same bytes), broken output and
// input streams, and a student's first edit.
//
// Usage: generated_programs <templates folder> <work folder> <compiler>...
// where a compiler is gcc, clang, fpc (compiled and run), mingw or
// fpc-windows (compiled only, see programs.h). Exit code 0 when every check
// holds.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "programs.h"
#include "scritem.h"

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

// Output to a file is the plain menu: the design's texts as UTF-8, the menu
// lines, and not one escape sequence.
void CheckRuns(const Record& r, const std::string& label, const std::filesystem::path& program,
               const std::filesystem::path& folder) {
    for (const Input& input : kInputs) {
        for (const char* environment : {"", "TERM=dumb "}) {
            const std::string what = label + ", " + environment + "input \"" +
                                     Visible(input.bytes) + "\" (" + input.name + ")";
            std::string out;
            const int code = RunWith(program.string(), folder, input.bytes, out, environment);
            if (code != 0) Fail(what + ": exit code " + std::to_string(code));
            if (const size_t bad = BadUtf8(out); bad != std::string::npos)
                Fail(what + ": the output is not UTF-8 from byte " + std::to_string(bad) + ": " +
                     Visible(out.substr(bad, 16)));
            if (const size_t escape = out.find('\033'); escape != std::string::npos)
                Fail(what + ": an escape sequence in a file: " + Visible(out.substr(escape, 16)));
            for (int text = 0; text < 3; ++text) {
                if (out.find(Shown(r, text)) == std::string::npos)
                    Fail(what + ": the text \"" + Visible(Bytes(text)) + "\" is not printed as \"" +
                         Shown(r, text) + "\"");
            }
            if (out.find("\nMain Menu\n1. Add New\n2. Modify\n3. Delete\n4. View\n5. Quit\n") ==
                std::string::npos)
                Fail(what + ": the plain menu lines are missing:\n" + out);
            if (input.mustShow != nullptr && out.find(input.mustShow) == std::string::npos)
                Fail(what + ": \"" + input.mustShow + "\" is not printed");
            if (out.empty() || out.back() != '\n')
                Fail(what + ": the output does not end with a line end");
        }
    }
}

// Where the output cannot be written: a full disk, a closed output. The
// program must end with an exit code other than 0 and say so, with the
// reason, in one line on standard error, the same line from every
// program; a closed input is the end of the input.
void CheckBrokenStreams(const std::string& label, const std::filesystem::path& program,
                        const std::filesystem::path& folder) {
    const std::string errors = (folder / "errors.txt").string();
    const struct {
        const char* name;
        const char* redirection;
        bool fails;
    } kStreams[] = {
        {"output to /dev/full", " < /dev/null > /dev/full", true},
        {"output closed", " < /dev/null >&-", true},
        {"input closed", " <&- > /dev/null", false},
    };
    // What the first program said for each stream: the others must say
    // the same.
    static std::vector<std::string> first(std::size(kStreams));
    for (size_t i = 0; i < std::size(kStreams); ++i) {
        const auto& s = kStreams[i];
        const std::string what = label + ", " + s.name;
        const int code = Run("timeout 10 " + program.string() + s.redirection + " 2> " + errors);
        const std::string said = ReadAll(errors);
        if (first[i].empty()) first[i] = said;
        if (said != first[i])
            Fail(what + ": standard error says \"" + Visible(said) + "\", not \"" +
                 Visible(first[i]) + "\" as the first program did");
        if (s.fails) {
            if (code == 0 || code == 124) Fail(what + ": exit code " + std::to_string(code));
            if (said.find("cannot write") == std::string::npos ||
                said.find('\n') != said.size() - 1)
                Fail(what + ": standard error is not one line saying so: " + Visible(said));
        } else if (code != 0 || !said.empty()) {
            Fail(what + ": exit code " + std::to_string(code) + ", standard error " +
                 Visible(said));
        }
    }
}

// A first edit: AddRecord asks for a name and prints it as it came, the
// Pascal one through System's Insert and Delete, which no name of the
// program may hide.
void CheckFirstEdit(const std::string& compiler, const std::filesystem::path& folder) {
    const std::filesystem::path edited = folder / ("first-edit-" + compiler);
    const bool pascal = compiler.rfind("fpc", 0) == 0;
    const bool done =
        pascal ? EditProgram(folder, edited, "Menu.pas", "procedure AddRecord;\r\nbegin\r\n",
                             "procedure AddRecord;\r\nvar\r\n  Name: String;\r\nbegin\r\n"
                             "  Write('Name: ');\r\n  ReadLn(Name);\r\n"
                             "  Insert('Dear ', Name, 1);\r\n  Delete(Name, 1, 5);\r\n"
                             "  WriteLn('[', Name, ']');\r\n")
               : EditProgram(folder, edited, "Menu.c", "static void AddRecord(void)\r\n{\r\n",
                             "static void AddRecord(void)\r\n{\r\n    char name[40];\r\n\r\n"
                             "    printf(\"Name: \");\r\n"
                             "    if (fgets(name, sizeof name, stdin) != NULL) {\r\n"
                             "        name[strcspn(name, \"\\n\")] = '\\0';\r\n"
                             "        printf(\"[%s]\\n\", name);\r\n    }\r\n");
    if (!done) return;
    const std::string label = "the first edit with " + compiler;
    const std::filesystem::path program = Compile(compiler, edited, label);
    if (program.empty()) return;
    std::string out;
    const int code = RunWith(program.string(), edited, "1\nJ\xc3\xbcrgen \xe2\x95\x94\n5\n", out);
    if (code != 0) Fail(label + ": exit code " + std::to_string(code));
    if (out.find("Name: [J\xc3\xbcrgen \xe2\x95\x94]\nAdd New: ") == std::string::npos)
        Fail(label + ": the typed name is not shown as typed:\n" + out);
}

// A procedure that prints a line and then crashes, with the output to a
// file: the line must be in the file, as it would be from a plain program
// (C's standard output is line-buffered wherever it goes).
void CheckCrashKeepsOutput(const std::string& compiler, const std::filesystem::path& folder) {
    const std::filesystem::path edited = folder / ("crash-" + compiler);
    const bool pascal = compiler.rfind("fpc", 0) == 0;
    const bool done =
        pascal ? EditProgram(folder, edited, "Menu.pas", "procedure AddRecord;\r\nbegin\r\n",
                             "procedure AddRecord;\r\nvar\r\n  Rec: ^Integer;\r\nbegin\r\n"
                             "  WriteLn('Before the crash.');\r\n  Rec := nil;\r\n"
                             "  Rec^ := 1;\r\n")
               : EditProgram(folder, edited, "Menu.c", "static void AddRecord(void)\r\n{\r\n",
                             "static void AddRecord(void)\r\n{\r\n    int *record = NULL;\r\n\r\n"
                             "    printf(\"Before the crash.\\n\");\r\n    *record = 1;\r\n");
    if (!done) return;
    const std::string label = "a crash after a line, with " + compiler;
    const std::filesystem::path program = Compile(compiler, edited, label);
    if (program.empty()) return;
    std::string out;
    const int code = RunWith("sh -c '" + program.string() + "; exit 0'", edited, "1\n5\n", out);
    if (code != 0) Fail(label + ": exit code " + std::to_string(code));
    if (out.find("Before the crash.\n") == std::string::npos)
        Fail(label + ": the line printed before the crash is lost:\n" + out);
}

// A student's own names: each case declares a name that the machinery's
// system headers would declare too (a function, a macro, a variable or a
// type) above AddRecord and uses it there. Whatever a plain program with
// the student's four headers accepts, built by the same compiler in the
// same mode, Menu.c must accept, and print what the plain one prints.
struct OwnName {
    std::string name;
    std::string declaration;  // above AddRecord, LF line ends
    std::string use;          // AddRecord's first statement, which prints `shown`
    std::string shown;
};

std::vector<OwnName> OwnNames() {
    std::vector<OwnName> cases;
    for (const char* f :
         {"pause", "sleep", "read",    "write",      "close",  "kill",         "alarm",
          "link",  "dup",   "signal",  "raise",      "Sleep",  "Beep",         "tell",
          "chmod", "umask", "setmode", "filelength", "isatty", "GetStdHandle", "WriteFile"}) {
        const std::string n = f;
        cases.push_back(
            {n + "()",
             "void " + n + "(void);\nvoid " + n + "(void)\n{\n    printf(\"" + n + " \");\n}\n\n",
             "    " + n + "();\n", n + " "});
    }
    for (const char* t : {"POINT", "RECT", "BYTE", "WORD", "DWORD", "BOOL", "HANDLE", "CHAR",
                          "LONG", "INT", "FLOAT"}) {
        const std::string n = t;
        cases.push_back({"type " + n, "typedef int " + n + ";\n\n",
                         "    {\n        " + n + " value = 7;\n        printf(\"" + n +
                             "%d \", (int)value);\n    }\n",
                         n + "7 "});
    }
    cases.push_back({"#define SIZE 100", "#define SIZE 100\n\n", "    printf(\"SIZE%d \", SIZE);\n",
                     "SIZE100 "});
    for (const char* v : {"eof", "errno", "signal_count"}) {
        const std::string n = v;
        cases.push_back({"variable " + n, "int " + n + " = 3;\n\n",
                         "    printf(\"" + n + "%d \", " + n + ");\n", n + "3 "});
    }
    // The C library's own extensions in the compiler's default mode.
    cases.push_back({"strdup() and getline()", "",
                     "    {\n        char *copy = strdup(\"copy\"), *line = NULL;\n"
                     "        size_t room = 0;\n\n        printf(\"%s \", copy);\n"
                     "        free(copy);\n        (void)getline;\n        (void)room;\n"
                     "        free(line);\n    }\n",
                     "copy "});
    return cases;
}

// `text` with each LF as CR LF, as the generated programs have it.
std::string WithCrLf(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

void CheckOwnNames(const std::filesystem::path& generated, const std::filesystem::path& work,
                   const std::vector<std::string>& compilers) {
    const std::vector<OwnName> cases = OwnNames();
    for (size_t i = 0; i < cases.size(); ++i) {
        const OwnName& c = cases[i];
        const std::filesystem::path folder = work / ("own-name-" + std::to_string(i));
        if (!EditProgram(generated, folder, "Menu.c", "static void AddRecord(void)\r\n{\r\n",
                         WithCrLf(c.declaration + "static void AddRecord(void)\n{\n" + c.use)))
            continue;
        // The plain program: the same headers, the same code, a main.
        const std::filesystem::path plain = folder / "plain";
        std::filesystem::create_directories(plain);
        WriteAll(plain / "Menu.c",
                 "#include <stdio.h>\n#include <stdlib.h>\n#include <string.h>\n"
                 "#include <ctype.h>\n\n" +
                     c.declaration + "static void AddRecord(void)\n{\n" + c.use +
                     "}\n\nint main(void)\n{\n    AddRecord();\n    return 0;\n}\n");
        for (const std::string& compiler : compilers) {
            const std::string label = "a student's " + c.name + " in Menu.c with " + compiler;
            std::string log;
            if (CompileFails(compiler, plain, log)) {
                report::Ok(label + ": a plain program refuses it too");
                continue;
            }
            const std::filesystem::path program = Compile(compiler, folder, label);
            if (program.empty() || !Runs(compiler)) continue;
            std::string out;
            const int code = RunWith(program.string(), folder, "1\n5\n", out);
            if (code != 0 || out.find(c.shown + "Add New: ") == std::string::npos)
                Fail(label + ": exit code " + std::to_string(code) + ", does not print \"" +
                     c.shown + "\":\n" + out);
        }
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
    std::vector<Runnable> programs;
    for (const std::string& compiler : compilers) {
        // fpc's language modes build the same program: the default design
        // is enough for them.
        if (r.title != nullptr && Runs(compiler) && compiler.rfind("fpc-", 0) == 0) continue;
        const std::string label = std::string(r.name) + " with " + compiler;
        const std::filesystem::path program = Compile(compiler, folder, label);
        if (program.empty() || !Runs(compiler)) continue;
        CheckRuns(r, label, program, folder);
        programs.push_back({label, program.string(), false});
        if (r.title == nullptr) {
            CheckBrokenStreams(label, program, folder);
            CheckFirstEdit(compiler, folder);
            CheckCrashKeepsOutput(compiler, folder);
        }
    }
    if (r.title == nullptr) {
        CheckSameLines(programs, folder);
        std::vector<std::string> running;
        for (const std::string& compiler : compilers)
            if (Runs(compiler) && compiler.rfind("fpc-", 0) != 0) running.push_back(compiler);
        CheckSameReads(folder, work, running, "", true);
        std::vector<std::string> naming;
        for (const std::string& compiler : compilers)
            if (compiler == "gcc" || compiler == "mingw") naming.push_back(compiler);
        if (!naming.empty() && naming[0] == "gcc") naming.push_back("gcc-gnu");
        CheckOwnNames(folder, work, naming);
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
    return Finish("every generated program compiled, ran and printed its texts");
}
