/*
 * Turns a menu design into generated C and Pascal sources, compiles them, runs them on prepared
 * input and compares what they print. Generate fills the global ScrItem and writes the sources,
 * EditProgram can splice a student's code into them, and Compile looks up the build command in a
 * table and returns the program's path. CheckSameLines and CheckSameReads then hold each program
 * to the expected outcome letters and to the bytes the first run printed. ScrItem keeps the design
 * of the latest Generate, so Bytes and Shown speak only of that record. Problems are reported
 * through Fail while the checks go on with the next case where they can.
 */
#include "programs.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "buildmenu.h"
#include "graphics.h"
#include "scritem.h"

namespace e2e {

// clang-format off
const std::vector<Record> kRecords = {
    // name, title, shown; author, shown; prompt, shown; back, border, border text, menu, menu text
    {"default", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, 0},
    {"quotes", "Today's \"Tasks\" \\ 100%", nullptr, "%s%n%d 'O''Brien' \\\\", nullptr,
     "Choice?\?( %% ) :", nullptr, 15, 12, 14, 1, 11},
    {"cp437", "Caf\x82 cr\x88me br\x81l\x82\x65 \x94\x9a", "Café crême brülée öÜ",
     "\xb0\xb1\xb2\xdb\x01\x1f\x7f", "░▒▓█☺▼⌂",
     "Wahl \x84\x94\x81:", "Wahl äöü:", 0, 9, 15, 13, 0},
    {"empty", "", nullptr, "", nullptr, "", nullptr, 3, 3, 3, 3, 3},
    {"longest", "Title of 33 chars: '\"\\%?\?=\x82\xe9! end", "Title of 33 chars: '\"\\%?\?=éΘ! end",
     "An author of thirty-three chars!!", nullptr,
     "Prompt of 25 chars ?\?/%':", nullptr, 7, 8, 10, 12, 14},
    // A user's design: a Ctrl+B face, box drawing and a Ctrl+J (byte 10) in
    // the title, letters beyond ASCII in the author, the longest prompt.
    {"umlauts-and-box", "\x02 \xc9\xcd\xbb Men\x81 \xba\x0a\xba \xc8\xcd\xbc", "☻ ╔═╗ Menü ║◙║ ╚═╝",
     "J\x81rgen M\x81ller", "Jürgen Müller",
     "W\x84hlen Sie 1-5 \x10\x10 \xfb\xfe OK?:", "Wählen Sie 1-5 ►► √■ OK?:", 1, 3, 14, 7, 0},
    // Between them, these two hold every byte that is not plain ASCII.
    {"every-glyph-1",
     "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10"
     "\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f\x7f\x80",
     "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂Ç",
     "\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8a\x8b\x8c\x8d\x8e\x8f\x90"
     "\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9a\x9b\x9c\x9d\x9e\x9f\xa0\xa1",
     "üéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáí",
     "\xa2\xa3\xa4\xa5\xa6\xa7\xa8\xa9\xaa\xab\xac\xad\xae\xaf\xb0\xb1"
     "\xb2\xb3\xb4\xb5\xb6\xb7\xb8\xb9\xba",
     "óúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║", 0, 7, 0, 15, 0},
    {"every-glyph-2",
     "\xbb\xbc\xbd\xbe\xbf\xc0\xc1\xc2\xc3\xc4\xc5\xc6\xc7\xc8\xc9\xca"
     "\xcb\xcc\xcd\xce\xcf\xd0\xd1\xd2\xd3\xd4\xd5\xd6\xd7\xd8\xd9\xda\xdb",
     "╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█",
     "\xdc\xdd\xde\xdf\xe0\xe1\xe2\xe3\xe4\xe5\xe6\xe7\xe8\xe9\xea\xeb"
     "\xec\xed\xee\xef\xf0\xf1\xf2\xf3\xf4\xf5\xf6\xf7\xf8\xf9\xfa\xfb\xfc",
     "▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ",
     "\xfd\xfe\xff", "²■\u00a0", 4, 12, 15, 8, 14},
};
// clang-format on

// clang-format off
// Helpers a student writes, named as first labs name them, beside the
// menu's machinery; AddRecord uses every one of them.
const char kOwnNamesC[] =
    "struct Record {\n    char name[40];\n    int age;\n};\n"
    "static struct Record Records[10];\nstatic int Count, Screen, Key;\n"
    "static char message[80] = \"hello\", Line[80] = \"a line\";\n\n"
    "static void ClearScreen(void) { printf(\"ClearScreen \"); }\n"
    "static void Send(void) { printf(\"Send \"); }\n"
    "static void Pause(void) { printf(\"Pause \"); }\n"
    "static void Show(void) { printf(\"Show \"); }\n"
    "static void Print(void) { printf(\"Print \"); }\n"
    "static void Menu(void) { printf(\"Menu \"); }\n"
    "static void Item(void) { printf(\"Item \"); }\n"
    "static int ReadNumber(void) { return 42; }\n\n"
    "static void AddRecord(void)\n{\n"
    "    ClearScreen(); Send(); Pause(); Show(); Print(); Menu(); Item();\n"
    "    Records[0].age = ReadNumber();\n    Count = Screen = Key = 1;\n"
    "    printf(\"%d %d %s %s.\\n\", Records[0].age, Count + Screen + Key, message, Line);\n";
// The Pascal twin of the C helpers above: the same names and the same printed line. Both texts
// stop before AddRecord is closed, so the source they are put into has to supply the end.
const char kOwnNamesPascal[] =
    "type\n  TRecord = record\n    Name: String;\n    Age: Integer;\n  end;\n\n"
    "var\n  Records: array[1..10] of TRecord;\n  Count, Screen, Key: Integer;\n"
    "  Message, Line: String;\n\n"
    "procedure ClearScreen; begin Write('ClearScreen '); end;\n"
    "procedure Send; begin Write('Send '); end;\n"
    "procedure Pause; begin Write('Pause '); end;\n"
    "procedure Show; begin Write('Show '); end;\n"
    "procedure Print; begin Write('Print '); end;\n"
    "procedure Menu; begin Write('Menu '); end;\n"
    "procedure Item; begin Write('Item '); end;\n"
    "function ReadNumber: Integer; begin ReadNumber := 42; end;\n\n"
    "procedure AddRecord;\nbegin\n"
    "  ClearScreen; Send; Pause; Show; Print; Menu; Item;\n"
    "  Records[1].Age := ReadNumber;\n  Count := 1; Screen := 1; Key := 1;\n"
    "  Message := 'hello'; Line := 'a line';\n"
    "  WriteLn(Records[1].Age, ' ', Count + Screen + Key, ' ', Message, ' ', Line, '.');\n";
// What both versions print: the seven helper names in call order, 42 from ReadNumber, 3 as the sum
// 1 + 1 + 1 of Count, Screen and Key, then the two strings and a full stop.
const char kOwnNamesShown[] = "ClearScreen Send Pause Show Print Menu Item 42 3 hello a line.";
// clang-format on

const char* Bytes(int text) {
    // 0 is the title, 1 the author and any other number the prompt. The pointer leads into ScrItem
    // itself, so its text changes when the next design is generated.
    return text == 0 ? ScrItem.title : text == 1 ? ScrItem.author : ScrItem.prompt;
}

// Gives the text as a UTF-8 terminal shows it. A record without a shown text must be plain ASCII,
// because its bytes are then returned as they are.
std::string Shown(const Record& r, int text) {
    const char* shown = text == 0 ? r.titleShown : text == 1 ? r.authorShown : r.promptShown;
    if (shown != nullptr) return shown;
    for (const char* c = Bytes(text); *c != '\0'; ++c) {
        // Works whether char is signed or not: byte 0x82 is either negative, so below 32, or 130,
        // so above 126. Each such byte is reported by itself, and the function still returns the
        // raw text.
        if (*c < 32 || *c > 126)
            Fail(std::string(r.name) + ": a text beyond ASCII needs its shown text");
    }
    return Bytes(text);
}

// Reads in binary, so CR LF and NUL bytes arrive unchanged. A file that cannot be opened gives an
// empty string, the same as an empty file.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces what the file held. The stream closes when the function returns, so a command started
// next reads the complete bytes.
void WriteAll(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Returns the exit code of the shell command, or -1 when the status is not that of a normal exit.
int Run(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void StartGraphics() {
    // Registering comes before initgraph, which can then use the driver linked into the test
    // instead of loading a driver file.
    registerbgidriver(&EGAVGA_driver);
    int driver = DETECT, mode;
    initgraph(&driver, &mode, "");
}

void StopGraphics() {
    closegraph();
}

// Leaves the record's design in ScrItem and both sources in the folder; returns true only when
// both were written. Whatever the folder held before is deleted.
bool Generate(const Record& r, const std::filesystem::path& templates,
              const std::filesystem::path& folder) {
    const std::string name = r.name;
    // ScrItem is shared by all records, so each one starts from the initial values again. The
    // record without a title keeps them as its whole design.
    InitDataStruc();
    if (r.title != nullptr) {
        // Measured before copying, since snprintf would cut a long text without a word and the
        // test would go on with another design. A record that has a title must have an author and
        // a prompt too, as strlen reads all three.
        if (std::strlen(r.title) > kTitleMax || std::strlen(r.author) > kAuthorMax ||
            std::strlen(r.prompt) > kPromptMax) {
            Fail(name + ": a text is longer than its field");
            return false;
        }
        std::snprintf(ScrItem.title, sizeof ScrItem.title, "%s", r.title);
        std::snprintf(ScrItem.author, sizeof ScrItem.author, "%s", r.author);
        std::snprintf(ScrItem.prompt, sizeof ScrItem.prompt, "%s", r.prompt);
        ScrItem.backColor = r.back;
        ScrItem.borderColor = r.border;
        ScrItem.borderTextColor = r.borderText;
        ScrItem.menuColor = r.menu;
        ScrItem.menuTextColor = r.menuText;
    }

    // Clears out programs, logs and sources of an earlier run, so that nothing stale can be taken
    // for a result of this one.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    bool written = true;
    for (const auto& [scr, out, language] :
         {std::tuple{"cMenu.scr", "Menu.c", Language::C},
          std::tuple{"pasMenu.scr", "Menu.pas", Language::Pascal}}) {
        // The path strings are temporaries that live until the end of this whole condition, long
        // enough for buildMenu to use their pointers. After a failure the loop goes on, so the
        // other language is still tried and reported.
        if (buildMenu((templates / scr).c_str(), (folder / out).c_str(), language).status !=
            BuildStatus::kWritten) {
            Fail(name + ": " + out + " not written");
            written = false;
        }
    }
    return written;
}

// Copies both sources into another folder and replaces one passage in the named file. The two
// folders may be the same: each file is read completely before it is written back.
bool EditProgram(const std::filesystem::path& folder, const std::filesystem::path& into,
                 const std::string& file, const std::string& from, const std::string& to) {
    std::filesystem::create_directories(into);
    for (const char* name : {"Menu.c", "Menu.pas"}) {
        std::string text = ReadAll(folder / name);
        if (name == file) {
            const size_t at = text.find(from);
            // The passage must occur exactly once, or the edit could land in the wrong place.
            // Searching again from at + 1 also finds a second match that overlaps the first.
            if (at == std::string::npos || text.find(from, at + 1) != std::string::npos) {
                Fail(file + ": the text to edit is not there once: " + Visible(from));
                return false;
            }
            text.replace(at, from.size(), to);
        }
        WriteAll(into / name, text);
    }
    return true;
}

// Runs a program with the input as its standard input and returns its exit code, with standard
// output in `out`. The environment text goes straight in front of the command, so it needs its own
// blank at the end. A program still running after 20 seconds is stopped by timeout, which then
// gives exit code 124.
int RunWith(const std::string& command, const std::filesystem::path& folder,
            const std::string& input, std::string& out, const std::string& environment) {
    WriteAll(folder / "input.txt", input);
    const int code =
        Run(environment + "timeout 20 " + command + " < " + (folder / "input.txt").string() +
            " > " + (folder / "output.txt").string());
    out = ReadAll(folder / "output.txt");
    return code;
}

namespace {

// One input and the outcome letters it must give, in the notation of Outcome. The input is a
// std::string because some cases hold NUL bytes, which would cut a C string short.
struct Lines {
    const char* name;
    std::string bytes;
    const char* outcome;
    const char* windowsOutcome;  // where Windows differs, else nullptr
};

// Builds the lines on either side of the length limit: 78 blanks and "1" make 79 characters, which
// still count as a choice, while 79 blanks and "1" make 80 and are refused.
std::string Repeated(char c, size_t n) {
    return std::string(n, c);
}

// clang-format off
const std::vector<Lines> kLines = {
    {"NUL after a choice", std::string("1\0\n2\n5\n", 7), "?M", nullptr},
    {"NUL alone, then a choice", std::string("\0\n3\n5\n", 6), "?D", nullptr},
    {"NUL in a line of 79", Repeated(' ', 40) + std::string("\0", 1) + Repeated(' ', 38) + "\n4\n",
     "?V", nullptr},
    {"78 blanks then 1: 79 characters", Repeated(' ', 78) + "1\n5\n", "A", nullptr},
    {"79 blanks then 1: 80 characters", Repeated(' ', 79) + "1\n5\n", "?", nullptr},
    {"1, 77 blanks, x: two choices", "1" + Repeated(' ', 77) + "x\n5\n", "?", nullptr},
    {"1, 78 blanks, x: too long", "1" + Repeated(' ', 78) + "x\n5\n", "?", nullptr},
    {"79 characters and CR LF", Repeated(' ', 78) + "2\r\n5\r\n", "M", nullptr},
    {"80 characters and CR LF", Repeated(' ', 79) + "2\r\n5\r\n", "?", nullptr},
    {"CR LF line ends", "2\r\n3\r\n4\r\n5\r\n", "MDV", nullptr},
    {"a CR inside a line", "1\r2\n5\n", "?", nullptr},
    {"blanks, tabs and CRs around a choice", " \t4 \t\r\r\n5\n", "V", nullptr},
    {"a CR before a CR LF line end", "1\r\r\n5\n", "A", nullptr},
    {"10,000 characters, then a choice", Repeated('x', 10000) + "\n3\n5\n", "?D", nullptr},
    {"10,000 blanks, then a choice", Repeated(' ', 10000) + "\n3\n5\n", "?D", nullptr},
    {"no line end at the end", "2\n5", "M", nullptr},
    {"end of input without 5", "1\n", "A", nullptr},
    {"nothing at all", "", "", nullptr},
    // An empty or blank line is no choice, and says nothing.
    {"empty and blank lines", "\n\n \t\r\n3\n\n5\n", "D", nullptr},
    {"0, 6, abc, 3x, -1, 20 digits", "0\n6\nabc\n3x\n-1\n12345678901234567890\n5\n", "??????",
     nullptr},
    {"after 5 nothing is read", "5\n1\n", "", nullptr},
    // Windows ends a text at Ctrl+Z; elsewhere it is one more character.
    {"a byte 0x1A", "2\n\x1a\n3\n5\n", "M?D", "M"},
};
// clang-format on

}  // namespace

// The outcome letters of a plain menu's output.
std::string Outcome(const std::string& out) {
    // A message counts only at the very start of a line, so the menu's own "1. Add New" adds no
    // letter. No two of these starts can match the same line, so a line gives at most one letter.
    static const struct {
        const char* start;
        char letter;
    } kMessages[] = {{"Add New: ", 'A'},
                     {"Modify: ", 'M'},
                     {"Delete: ", 'D'},
                     {"View: ", 'V'},
                     {"Please choose 1, 2, 3, 4 or 5.", '?'}};
    std::string outcome;
    // Walks the output line by line; a last piece without a line end is not looked at. Output with
    // an "Add New: " line, a refusal and a "View: " line gives "A?V".
    for (size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos;
         start = end + 1) {
        for (const auto& m : kMessages) {
            if (out.compare(start, std::strlen(m.start), m.start) == 0) outcome += m.letter;
        }
    }
    return outcome;
}

namespace {

// `text` with each CR LF as LF.
std::string WithLf(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Drops a CR only when an LF follows directly, so CR CR LF becomes CR LF. A stray CR stays
        // in the text and still shows up in a comparison.
        if (text[i] != '\r' || i + 1 >= text.size() || text[i + 1] != '\n') out += text[i];
    }
    return out;
}

}  // namespace

// Feeds each case to each program and checks three things: exit code 0, the expected letters, and
// the same bytes as the first program in the list. The caller's order therefore decides whose
// output the others are held to.
void CheckSameLines(const std::vector<Runnable>& programs, const std::filesystem::path& folder) {
    for (const Lines& lines : kLines) {
        std::string first;
        for (size_t i = 0; i < programs.size(); ++i) {
            const Runnable& p = programs[i];
            // Only the first 40 bytes go into the label, as some cases are 10,000 characters long.
            const std::string what = p.label + ", lines \"" + lines.name + "\" (" +
                                     Visible(lines.bytes.substr(0, 40)) + ")";
            // A case with a Windows outcome ends differently there: for the byte 0x1A the letters
            // are "M" instead of "M?D". Such a run is checked against its own letters and left out
            // of the byte comparison.
            const bool own = p.windows && lines.windowsOutcome != nullptr;
            const std::string outcome = own ? lines.windowsOutcome : lines.outcome;
            std::string out;
            const int code = RunWith(p.command, folder, lines.bytes, out);
            // Line ends are the one difference allowed between the systems, so they are evened out
            // before anything is compared.
            if (p.windows) out = WithLf(out);
            if (code != 0) Fail(what + ": exit code " + std::to_string(code));
            if (Outcome(out) != outcome)
                Fail(what + ": outcome \"" + Outcome(out) + "\", not \"" + outcome + "\"");
            if (i == 0) {
                first = out;
            } else if (!own && out != first) {
                Fail(what + ": prints other bytes than " + programs[0].label + ":\n" +
                     Visible(out) + "\n--- against:\n" + Visible(first));
            }
        }
    }
}

namespace {

// `text` with each LF as CR LF, as the generated programs have it.
std::string CrLf(const std::string& text) {
    std::string out;
    // Expects text with bare LF line ends; a CR LF already in it would come out as CR CR LF.
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

}  // namespace

// clang-format off
const std::vector<StudentReads> kStudentReads = {
    {"fgets a name, scanf an age",
     "    char name[40];\n    int age;\n\n    printf(\"Name: \");\n"
     "    if (fgets(name, sizeof name, stdin) != NULL) {\n"
     "        name[strcspn(name, \"\\n\")] = '\\0';\n        printf(\"Age: \");\n"
     "        if (scanf(\"%d\", &age) != 1) age = 0;\n"
     "        printf(\"%s is %d.\\n\", name, age);\n    }\n",
     "var\n  Name: String;\n  Age: Integer;\nbegin\n  Write('Name: ');\n  ReadLn(Name);\n"
     "  Write('Age: ');\n  Read(Age);\n  WriteLn(Name, ' is ', Age, '.');\n",
     "1\nAnn Lee\n42\n2\nabc\n99\n7\n3\n5\n9\n6\n", "AM???D", nullptr},
    {"a number and more on its line",
     "    int n;\n\n    printf(\"How many? \");\n    if (scanf(\"%d\", &n) != 1) n = 0;\n"
     "    printf(\"Twice that is %d.\\n\", 2 * n);\n",
     "var\n  N: Integer;\nbegin\n  Write('How many? ');\n  Read(N);\n"
     "  WriteLn('Twice that is ', 2 * N, '.');\n",
     "1\n21 and more\n1\n4\n3\n5\n", "AAD", nullptr},
    {"one letter of a line",
     "    int c;\n\n    printf(\"Sure? \");\n    c = getchar();\n"
     "    printf(c == 'y' ? \"Yes.\\n\" : \"No.\\n\");\n",
     "var\n  C: Char;\nbegin\n  Write('Sure? ');\n  Read(C);\n"
     "  if C = 'y' then\n    WriteLn('Yes.')\n  else\n    WriteLn('No.');\n",
     "1\nyes please\n1\n\n4\n5\n", "AAV", nullptr},
    // A short text read with scanf's %[ or Pascal's Read, answered with an
    // empty line: its line end is left unread, and never becomes a choice
    // nor a refusal.
    {"a short text, answered with an empty line",
     "    char name[11] = \"\";\n\n    printf(\"Name: \");\n"
     "    if (scanf(\"%10[^\\n]\", name) != 1) name[0] = '\\0';\n"
     "    printf(\"Got [%s]\\n\", name);\n",
     "var\n  Name: String[10];\nbegin\n  Write('Name: ');\n  Read(Name);\n"
     "  WriteLn('Got [', Name, ']');\n",
     "1\n\n2\n1\nAda\n4\n5\n", "AMAV", nullptr},
    // The end of input in a procedure ends the program: the menu does not
    // come back to find it again.
    {"the end of input at a student's prompt",
     "    char name[40];\n\n    printf(\"Name: \");\n"
     "    if (fgets(name, sizeof name, stdin) == NULL) printf(\"No name.\\n\");\n",
     "var\n  Name: String;\nbegin\n  Write('Name: ');\n  ReadLn(Name);\n"
     "  if Name = '' then\n    WriteLn('No name.');\n",
     "2\n1\n", "MA", "Add New: write the code that adds a record in AddRecord."},
};
// clang-format on

bool EditReads(const StudentReads& r, const std::filesystem::path& generated,
               const std::filesystem::path& folder) {
    // The first edit copies both sources into the folder and changes the C one; the second works
    // within that folder, so it keeps the C edit. In Pascal the old "begin" is replaced as well,
    // because the student's text starts with its own var section and brings its own "begin".
    return EditProgram(generated, folder, "Menu.c", "static void AddRecord(void)\r\n{\r\n",
                       "static void AddRecord(void)\r\n{\r\n" + CrLf(r.c)) &&
           EditProgram(folder, folder, "Menu.pas", "procedure AddRecord;\r\nbegin\r\n",
                       "procedure AddRecord;\r\n" + CrLf(r.pascal));
}

namespace {

// The output ends with a prompt: the menu's ("Enter your choice : ") or a
// procedure's ("Name: ", "How many? ").
bool EndsWithPrompt(const std::string& out) {
    // The blank after the colon or question mark is part of the test, so a line that has already
    // ended with a line end does not count.
    return out.size() >= 2 && out[out.size() - 1] == ' ' &&
           (out[out.size() - 2] == ':' || out[out.size() - 2] == '?');
}

}  // namespace

// Plays a user who types a line only after seeing a prompt. Returns the program's exit code, -1
// when no pipe could be made or the program did not exit normally, and -2 when it hung.
int RunLineByLine(const std::string& command, const std::string& lines, std::string& out) {
    int in[2], from[2];
    if (pipe(in) != 0) return -1;
    if (pipe(from) != 0) {
        close(in[0]), close(in[1]);
        return -1;
    }
    const pid_t child = fork();
    if (child == 0) {
        // A process group of its own lets the later kill reach the shell and what the shell
        // started, not the shell alone.
        setpgid(0, 0);
        dup2(in[0], 0);
        dup2(from[1], 1);
        // The copies on 0 and 1 are enough. If the child kept the writing end of its own input
        // open, it would never see the end of that input.
        close(in[0]), close(in[1]), close(from[0]), close(from[1]);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        // Reached only when the shell cannot be started. _exit leaves the output buffers copied
        // from the parent unwritten, so nothing is printed twice.
        _exit(127);
    }
    // The parent gives up the child's ends: otherwise its own copy of the output's writing end
    // would keep read from ever reporting the end.
    close(in[0]);
    close(from[1]);
    // The setting holds for the whole test process and stays after this function returns; a write
    // to an ended program then fails with an error instead of ending the test.
    signal(SIGPIPE, SIG_IGN);  // a program that has ended takes no more lines
    out.clear();
    bool ended = false, hung = false;
    // Reads what the program writes until `done` holds, its output ends, or
    // a minute passes: then it hangs.
    auto readUntil = [&](auto done) {
        // The minute is counted anew for each wait, so a long dialogue may take longer than that
        // in total.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!ended && !done()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                hung = true;
                return;
            }
            pollfd p{from[0], POLLIN, 0};
            // A timeout or an interrupted poll goes back to the top, where the deadline is checked
            // again.
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char block[4096];
            const ssize_t got = read(from[0], block, sizeof block);
            if (got <= 0)
                ended = true;
            else
                out.append(block, static_cast<size_t>(got));
        }
    };
    for (size_t start = 0; start < lines.size() && !ended && !hung;) {
        // Remembers how much output there was before waiting. Without it, the prompt that the
        // previous line answered would still be at the end of the output and pass for a new one.
        // At the first line this is 0, so the menu's first prompt is awaited.
        const size_t sent = out.size();
        readUntil([&] { return out.size() > sent && EndsWithPrompt(out); });
        if (ended || hung) break;
        // Sends one line with its line end, or the rest if there is none. "1\n\n2\n" goes out as
        // "1\n", "\n" and "2\n", each after a prompt of its own.
        size_t end = lines.find('\n', start);
        end = end == std::string::npos ? lines.size() : end + 1;
        if (write(in[1], lines.data() + start, end - start) < 0) break;
        start = end;
    }
    // Closing gives the program its end of input. The wait below has no condition of its own, so
    // it collects output until the program closes it or a minute is over.
    close(in[1]);
    readUntil([] { return false; });
    close(from[0]);
    // Must come before waitpid, which would otherwise wait for a hung program without limit.
    if (hung) kill(-child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // Once a prompt failed to come in time the run counts as hung, even if the program ended after
    // its input was closed.
    if (hung) return -2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Builds each student's edit with each compiler and runs it in up to three ways; without `pipes`
// only the run from a file is left. The runner is the command put in front of programs that do not
// run here by themselves.
void CheckSameReads(const std::filesystem::path& generated, const std::filesystem::path& work,
                    const std::vector<std::string>& compilers, const std::string& runner,
                    bool pipes) {
    for (const StudentReads& r : kStudentReads) {
        std::string slug;
        // Makes a folder name from the case's name: "one letter of a line" gives
        // "reads-one-letter-of-a-line". The cast matters because isalnum is undefined for negative
        // values.
        for (const char* c = r.name; *c != '\0'; ++c)
            slug += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '-';
        const std::filesystem::path folder = work / ("reads-" + slug);
        if (!EditReads(r, generated, folder)) continue;
        // Compared at the end, so that success is reported only if this case added no failure,
        // whatever went wrong in earlier ones.
        const int before = report::Failures();
        std::string first, firstLabel;
        for (const std::string& compiler : compilers) {
            const std::string label = std::string("\"") + r.name + "\" built by " + compiler;
            const std::filesystem::path program = Compile(compiler, folder, label);
            if (program.empty()) continue;
            // Runs is also false for a name that is not in the table, but Compile has returned an
            // empty path for such a name, so it does not get this far.
            const bool windows = !Runs(compiler);
            const std::string command = (windows ? runner + " " : "") + program.string();
            // From a file, from a pipe written at once, and over pipes a
            // line at a time, each sent once the prompt before it has come.
            for (const char* way : {"from a file", "from a pipe", "line by line over pipes"}) {
                const bool piped = std::strcmp(way, "from a file") != 0;
                if (piped && !pipes) continue;
                const std::string what = label + ", lines " + way + " (" + Visible(r.lines) + ")";
                WriteAll(folder / "input.txt", r.lines);
                const std::string in = (folder / "input.txt").string();
                const std::string out = (folder / "output.txt").string();
                std::string bytes;
                int code;
                if (std::strcmp(way, "line by line over pipes") == 0) {
                    code = RunLineByLine(command, r.lines, bytes);
                    // A hang is reported here with the output so far, and once more below as exit
                    // code -2.
                    if (code == -2) Fail(what + ": waits for a prompt that never comes:\n" + bytes);
                } else {
                    // The exit code of a pipeline is that of its last command, so it comes from
                    // timeout and the program, not from cat.
                    code = Run(piped ? "cat " + in + " | timeout 20 " + command + " > " + out
                                     : "timeout 20 " + command + " < " + in + " > " + out);
                    bytes = ReadAll(out);
                }
                if (windows) bytes = WithLf(bytes);
                if (code != 0) Fail(what + ": exit code " + std::to_string(code));
                if (Outcome(bytes) != r.outcome)
                    Fail(what + ": outcome \"" + Outcome(bytes) + "\", not \"" + r.outcome +
                         "\":\n" + bytes);
                // Finds the line end before the last line by starting in front of the final one.
                // In "a\nb\n" the search starts at index 2 and finds index 1, so the last line is
                // "b\n".
                const size_t end = bytes.rfind('\n', bytes.size() >= 2 ? bytes.size() - 2 : 0);
                if (r.last != nullptr && bytes.substr(end == std::string::npos ? 0 : end + 1) !=
                                             std::string(r.last) + "\n")
                    Fail(what + ": the output does not end with \"" + r.last + "\":\n" + bytes);
                // The label tells whether there is a reference yet, since the output itself could
                // be empty. The first run sets it for all ways and compilers that follow.
                if (firstLabel.empty()) {
                    first = bytes;
                    firstLabel = what;
                } else if (bytes != first) {
                    Fail(what + ": prints other bytes than " + firstLabel + ":\n" + Visible(bytes) +
                         "\n--- against:\n" + Visible(first));
                }
            }
        }
        // With no program compiled there is no label, and the case is not reported as passed.
        if (!firstLabel.empty() && report::Failures() == before)
            report::Ok(std::string("\"") + r.name +
                       "\": the same bytes and outcome from every program");
    }
}

namespace {

// One line of the compiler table (ZENTRELLO_COMPILERS, the file the
// Python checks read too): the compiler's name, the source it compiles,
// whether what it makes runs here, the file it makes and its command.
struct Compiler {
    // `made` is relative to the folder of the sources and may name a subfolder. `command` is the
    // rest of the line and holds the places {out}, {made} and {source}.
    std::string name, source, kind, made, command;
};

const std::vector<Compiler>& CompilerTable() {
    // The file is read once, at the first call. The table does not change after that, so the
    // pointers Find hands out stay valid.
    static const std::vector<Compiler> table = [] {
        std::vector<Compiler> rows;
        std::istringstream lines(ReadAll(ZENTRELLO_COMPILERS));
        std::string line;
        while (std::getline(lines, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream words(line);
            Compiler c;
            // The first four fields end at blanks; std::ws then skips to the command, which
            // getline takes whole with the blanks inside it.
            words >> c.name >> c.source >> c.kind >> c.made >> std::ws;
            std::getline(words, c.command);
            rows.push_back(c);
        }
        return rows;
    }();
    return table;
}

// Returns the first row with this name, or nullptr when there is none, which callers have to
// check.
const Compiler* Find(const std::string& name) {
    for (const Compiler& c : CompilerTable()) {
        if (c.name == name) return &c;
    }
    return nullptr;
}

// `text` with each `key` replaced by `value`.
std::string Replace(std::string text, const std::string& key, const std::string& value) {
    // The search goes on behind the inserted value, so a value that contains the key is not
    // replaced again and the loop comes to an end.
    for (size_t at = text.find(key); at != std::string::npos;
         at = text.find(key, at + value.size())) {
        text.replace(at, key.size(), value);
    }
    return text;
}

}  // namespace

// False for an unknown compiler as well as for one whose program does not run here.
bool Runs(const std::string& compiler) {
    const Compiler* c = Find(compiler);
    return c != nullptr && c->kind == "program";
}

namespace {

// Runs the compile command of `c` for the program of `folder`; returns its
// exit code and leaves what it printed in `log`.
int CompileCommand(const Compiler& c, const std::filesystem::path& folder, std::string& log) {
    const std::filesystem::path program = folder / c.made;
    // The compiler may not create the subfolder of the file it makes, so it is made first; nothing
    // happens if it is there already.
    std::filesystem::create_directories(program.parent_path());
    std::string command = Replace(c.command, "{out}", folder.string());
    command = Replace(command, "{made}", program.string());
    command = Replace(command, "{source}", (folder / c.source).string());
    // Each compiler has its own log, so several can build in the same folder without overwriting
    // each other's messages.
    const std::filesystem::path logFile = folder / (c.name + ".log");
    // Standard error is joined to standard output after the redirection to the file, so both end
    // up in the log.
    const int code = Run(command + " > " + logFile.string() + " 2>&1");
    log = ReadAll(logFile);
    return code;
}

}  // namespace

// Returns the path of the program, or an empty path once the reason has been reported; callers
// just skip the program then.
std::filesystem::path Compile(const std::string& compiler, const std::filesystem::path& folder,
                              const std::string& label) {
    const Compiler* c = Find(compiler);
    if (c == nullptr) {
        Fail(label + ": no compiler " + compiler + " in " + ZENTRELLO_COMPILERS);
        return {};
    }
    const std::filesystem::path program = folder / c->made;
    std::string log;
    // Exit code 0 is not enough: the file named in the table must also exist before its path is
    // handed on.
    if (CompileCommand(*c, folder, log) != 0 || !std::filesystem::exists(program)) {
        Fail(label + ": does not compile: " + log);
        return {};
    }
    // fpc's -Sew stops at the first warning; a warning or a note that does
    // not stop it fails too.
    if (compiler.rfind("fpc", 0) == 0 &&
        (log.find("Warning") != std::string::npos || log.find("Note:") != std::string::npos)) {
        Fail(label + ": warnings or notes: " + log);
        return {};
    }
    return program;
}

// For sources that must be refused. An unknown compiler gives false and leaves the log alone, so a
// misspelt name does not pass for the expected failure.
bool CompileFails(const std::string& compiler, const std::filesystem::path& folder,
                  std::string& log) {
    const Compiler* c = Find(compiler);
    return c != nullptr && CompileCommand(*c, folder, log) != 0;
}

}  // namespace e2e
