// End to end: the first edits a class makes to the generated programs,
// applied to freshly generated ones as a student would type them, each
// built by every compiler (and Free Pascal mode) given, and run in tmux at
// 80 x 25. After each step the screen and the terminal's modes are read:
// the menu on its own screen, or the terminal's ordinary screen while a
// procedure runs, or the terminal as it was once the program has ended.
//
// Usage: first_edits <templates folder> <work folder> <compiler>...
// where a compiler is gcc, clang, fpc or one of fpc's modes of the table
// (tests/e2e/support/compilers.txt). The edits of C rows are built by the
// C compilers, those of Pascal rows by the Pascal ones.
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "programs.h"
#include "terminal.h"

using namespace e2e;

namespace {

const char kPause[] = "Press Enter to return to the menu.";

// What must show after a step.
enum class Want {
    kOrdinary,     // the ordinary screen, with every text of the step on it
    kMenu,         // the menu, with the step's one text as its message
    kEnded,        // the program ended, the terminal as it was, the exit line shown
    kEndedAtOnce,  // ended as kEnded, without asking for Enter first
};

struct Step {
    // Typed, then Enter; a key alone as tmux names it, in <> ("<C-d>");
    // nullptr, as the first step: nothing, the program stops as it starts.
    const char* typed;
    Want want;
    std::vector<std::string> texts;
};

struct Edit {
    const char* name;
    const char* file;  // "Menu.c" or "Menu.pas"
    // Each text of the program (LF line ends here, CR LF in the file) and
    // what the student writes in its place.
    std::vector<std::pair<std::string, std::string>> changes;
    const char* refused;             // the compiler must refuse, saying this; nullptr: it builds
    std::vector<std::string> items;  // the menu's items after the edit; {}: kItems
    std::vector<Step> steps;
    const char* title = nullptr;  // the title shown, UTF-8; nullptr: the design's
};

// A sixth item as "Start here" tells: its procedure beside the four, its
// text above "Quit" and its case in RunItem.
const std::vector<std::pair<std::string, std::string>> kSixthItemC = {
    {"/* ---- The menu ----",
     "static void PrintRecords(void)\n{\n    printf(\"Printing.\\n\");\n}\n\n/* ---- The menu "
     "----"},
    {"    \"Quit\"\n", "    \"Print\",\n    \"Quit\"\n"},
    {"    case 4: ViewRecords(); break;\n",
     "    case 4: ViewRecords(); break;\n    case 5: PrintRecords(); break;\n"}};
const std::vector<std::pair<std::string, std::string>> kSixthItemPascal = {
    {"{ ---- The menu ---- }",
     "procedure PrintRecords;\nbegin\n  WriteLn('Printing.');\nend;\n\n{ ---- The menu ---- }"},
    {"    'Quit');", "    'Print',\n    'Quit');"},
    {"    4: ViewRecords;\n", "    4: ViewRecords;\n    5: PrintRecords;\n"}};

// An item's text of 19 letters and 20 bytes in UTF-8.
#define LETTERS_19 "Imprim\xc3\xa9r les fiches"

const std::vector<std::string> kSixItems = {"1. Add New", "2. Modify", "3. Delete",
                                            "4. View",    "5. Print",  "6. Quit"};
const std::vector<std::string> kLongestItem = {"1. Add New", "2. Modify", "3. Delete",
                                               "4. View all of records", "5. Quit"};
const std::vector<std::string> kLongestUtf8 = {"1. Add New", "2. Modify", "3. Delete",
                                               "4. " LETTERS_19, "5. Quit"};

// clang-format off
const std::vector<Edit> kEdits = {
    {"printf and fgets in AddRecord", "Menu.c",
     {{"static void AddRecord(void)\n{\n",
       "static void AddRecord(void)\n{\n    char name[40];\n\n    printf(\"Name: \");\n"
       "    if (fgets(name, sizeof name, stdin) != NULL) {\n"
       "        printf(\"You typed: %s\", name);\n    }\n"}},
     nullptr, {},
     {{"1", Want::kOrdinary, {"Name: "}},
      {"Ada", Want::kOrdinary, {"You typed: Ada\nAdd New: write", kPause}},
      {"", Want::kMenu, {""}},
      {"5", Want::kEnded, {"[exit 0]"}}}},
    // A line typed at the pause ends it: had the line end that scanf
    // leaves ended it, the line would reach the menu and be refused.
    {"scanf of a number", "Menu.c",
     {{"static void AddRecord(void)\n{\n",
       "static void AddRecord(void)\n{\n    int n;\n\n    printf(\"How many? \");\n"
       "    if (scanf(\"%d\", &n) == 1) {\n        printf(\"Twice that is %d.\\n\", 2 * n);\n"
       "    }\n"}},
     nullptr, {},
     {{"1", Want::kOrdinary, {"How many? "}},
      {"21", Want::kOrdinary, {"Twice that is 42.", kPause}},
      {"x", Want::kMenu, {""}},
      {"5", Want::kEnded, {"[exit 0]"}}}},
    {"scanf of a word", "Menu.c",
     {{"static void AddRecord(void)\n{\n",
       "static void AddRecord(void)\n{\n    char word[40];\n\n    printf(\"First name: \");\n"
       "    if (scanf(\"%39s\", word) == 1) {\n        printf(\"Hello, %s.\\n\", word);\n"
       "    }\n"}},
     nullptr, {},
     {{"1", Want::kOrdinary, {"First name: "}},
      {"Ada Lovelace", Want::kOrdinary, {"Hello, Ada.", kPause}},
      {"x", Want::kMenu, {""}},
      {"5", Want::kEnded, {"[exit 0]"}}}},
    {"a sixth item", "Menu.c", kSixthItemC, nullptr, kSixItems,
     {{"7", Want::kMenu, {"Please choose 1, 2, 3, 4, 5 or 6."}},
      {"5", Want::kOrdinary, {"Printing.", kPause}},
      {"", Want::kMenu, {""}},
      {"6", Want::kEnded, {"[exit 0]"}}}},
    {"a seventh item", "Menu.c",
     {{"    \"Quit\"\n", "    \"Print\",\n    \"Sort\",\n    \"Quit\"\n"}},
     nullptr, {},
     {{nullptr, Want::kEnded,
       {"The menu's panel has room for 6 items at most; menuItems has 7.", "[exit 1]"}}}},
    {"an item text longer than the panel", "Menu.c",
     {{"    \"View\",", "    \"View all the records\","}},
     nullptr, {},
     {{nullptr, Want::kEnded,
       {"The item \"View all the records\" has 20 letters; the panel has room for 19.",
        "[exit 1]"}}}},
    {"an item text of 19 letters", "Menu.c",
     {{"    \"View\",", "    \"View all of records\","}},
     nullptr, kLongestItem,
     {{"4", Want::kOrdinary, {"View: write", kPause}},
      {"", Want::kMenu, {""}},
      {"5", Want::kEnded, {"[exit 0]"}}}},
    {"an item text of 19 letters in 20 bytes", "Menu.c",
     {{"    \"View\",", "    \"" LETTERS_19 "\","}},
     nullptr, kLongestUtf8,
     {{"5", Want::kEnded, {"[exit 0]"}}}},
    // Left unread by the %[ of an empty answer: its line end, which must
    // neither answer the pause nor reach the menu.
    {"scanf of a line, answered with an empty line", "Menu.c",
     {{"static void AddRecord(void)\n{\n",
       "static void AddRecord(void)\n{\n    char name[11] = \"\";\n\n    printf(\"Name: \");\n"
       "    if (scanf(\"%10[^\\n]\", name) != 1) {\n        name[0] = '\\0';\n    }\n"
       "    printf(\"Got [%s]\\n\", name);\n"}},
     nullptr, {},
     {{"1", Want::kOrdinary, {"Name: "}},
      {"", Want::kOrdinary, {"Got []", kPause}},
      {"", Want::kMenu, {""}},
      {"5", Want::kEnded, {"[exit 0]"}}}},
    // The end of input at a student's prompt ends the program at once.
    {"Ctrl+D at fgets", "Menu.c",
     {{"static void AddRecord(void)\n{\n",
       "static void AddRecord(void)\n{\n    char name[40];\n\n    printf(\"Name: \");\n"
       "    if (fgets(name, sizeof name, stdin) == NULL) {\n"
       "        printf(\"No name.\\n\");\n    }\n"}},
     nullptr, {},
     {{"1", Want::kOrdinary, {"Name: "}},
      {"<C-d>", Want::kEndedAtOnce, {"No name.\nAdd New: write", "[exit 0]"}}}},
    {"a student's own names", "Menu.c",
     {{"static void AddRecord(void)\n{\n", kOwnNamesC}},
     nullptr, {},
     {{"1", Want::kOrdinary, {kOwnNamesShown, kPause}},
      {"", Want::kMenu, {""}},
      {"5", Want::kEnded, {"[exit 0]"}}}},
    {"a title of one's own in UTF-8", "Menu.c",
     {{"programTitle[] = \"A Skeleton Program\";", "programTitle[] = \"" TITLE "\";"}},
     nullptr, {},
     {{"5", Want::kEnded, {"[exit 0]"}}}, TITLE},
    {"a null pointer write", "Menu.c",
     {{"static void AddRecord(void)\n{\n",
       "static void AddRecord(void)\n{\n    int *record = NULL;\n\n    *record = 1;\n"}},
     nullptr, {},
     {{"1", Want::kEnded, {"[exit 139]"}}}},
    {"abort()", "Menu.c",
     {{"static void AddRecord(void)\n{\n", "static void AddRecord(void)\n{\n    abort();\n"}},
     nullptr, {},
     {{"1", Want::kEnded, {"[exit 134]"}}}},
    {"a UTF-8 text printed", "Menu.c",
     {{"static void AddRecord(void)\n{\n",
       "static void AddRecord(void)\n{\n    printf(\"Gr\xc3\xbc\xc3\x9f" "e\\n\");\n"}},
     nullptr, {},
     {{"1", Want::kOrdinary, {"Gr\xc3\xbc\xc3\x9f" "e\n", kPause}},
      {"", Want::kMenu, {""}},
      {"5", Want::kEnded, {"[exit 0]"}}}},

    {"WriteLn and ReadLn in AddRecord", "Menu.pas",
     {{"procedure AddRecord;\nbegin\n",
       "procedure AddRecord;\nvar\n  Name: String;\nbegin\n  Write('Name: ');\n"
       "  ReadLn(Name);\n  WriteLn('You typed: ', Name);\n"}},
     nullptr, {},
     {{"1", Want::kOrdinary, {"Name: "}},
      {"Ada", Want::kOrdinary, {"You typed: Ada\nAdd New: write", kPause}},
      {"", Want::kMenu, {""}},
      {"5", Want::kEnded, {"[exit 0]"}}}},
    {"Read of a number", "Menu.pas",
     {{"procedure AddRecord;\nbegin\n",
       "procedure AddRecord;\nvar\n  N: Integer;\nbegin\n  Write('How many? ');\n"
       "  Read(N);\n  WriteLn('Twice that is ', 2 * N, '.');\n"}},
     nullptr, {},
     {{"1", Want::kOrdinary, {"How many? "}},
      {"21", Want::kOrdinary, {"Twice that is 42.", kPause}},
      {"x", Want::kMenu, {""}},
      {"5", Want::kEnded, {"[exit 0]"}}}},
    // Read leaves the line end of an empty answer, which must neither
    // answer the pause nor reach the menu.
    {"Read into a String[10], answered with an empty line", "Menu.pas",
     {{"procedure AddRecord;\nbegin\n",
       "procedure AddRecord;\nvar\n  Name: String[10];\nbegin\n  Write('Name: ');\n"
       "  Read(Name);\n  WriteLn('Got [', Name, ']');\n"}},
     nullptr, {},
     {{"1", Want::kOrdinary, {"Name: "}},
      {"", Want::kOrdinary, {"Got []", kPause}},
      {"", Want::kMenu, {""}},
      {"5", Want::kEnded, {"[exit 0]"}}}},
    {"a sixth item", "Menu.pas", kSixthItemPascal, nullptr, kSixItems,
     {{"7", Want::kMenu, {"Please choose 1, 2, 3, 4, 5 or 6."}},
      {"5", Want::kOrdinary, {"Printing.", kPause}},
      {"", Want::kMenu, {""}},
      {"6", Want::kEnded, {"[exit 0]"}}}},
    {"a seventh item", "Menu.pas",
     {{"    'Quit');", "    'Print',\n    'Sort',\n    'Quit');"}},
     nullptr, {},
     {{nullptr, Want::kEnded,
       {"The menu's panel has room for 6 items at most; MenuItems has 7.", "[exit 1]"}}}},
    {"an item text longer than the panel", "Menu.pas",
     {{"    'View',", "    'View all the records',"}},
     nullptr, {},
     {{nullptr, Want::kEnded,
       {"The item \"View all the records\" has 20 letters; the panel has room for 19.",
        "[exit 1]"}}}},
    {"an item text of 19 letters", "Menu.pas",
     {{"    'View',", "    'View all of records',"}},
     nullptr, kLongestItem,
     {{"4", Want::kOrdinary, {"View: write", kPause}},
      {"", Want::kMenu, {""}},
      {"5", Want::kEnded, {"[exit 0]"}}}},
    {"an item text of 19 letters in 20 bytes", "Menu.pas",
     {{"    'View',", "    '" LETTERS_19 "',"}},
     nullptr, kLongestUtf8,
     {{"5", Want::kEnded, {"[exit 0]"}}}},
    {"Ctrl+D at ReadLn", "Menu.pas",
     {{"procedure AddRecord;\nbegin\n",
       "procedure AddRecord;\nvar\n  Name: String;\nbegin\n  Write('Name: ');\n"
       "  ReadLn(Name);\n  if Name = '' then\n    WriteLn('No name.');\n"}},
     nullptr, {},
     {{"1", Want::kOrdinary, {"Name: "}},
      {"<C-d>", Want::kEndedAtOnce, {"No name.\nAdd New: write", "[exit 0]"}}}},
    {"a student's own names", "Menu.pas",
     {{"procedure AddRecord;\nbegin\n", kOwnNamesPascal}},
     nullptr, {},
     {{"1", Want::kOrdinary, {kOwnNamesShown, kPause}},
      {"", Want::kMenu, {""}},
      {"5", Want::kEnded, {"[exit 0]"}}}},
    // The unit of a Pascal lab's screens: its own driver of Output and
    // Input must neither eat the menu's screen nor keep the cursor hidden.
    {"uses Crt, with ClrScr, TextColor and ReadKey", "Menu.pas",
     {{"CTypes;", "CTypes, Crt;"},
      {"procedure AddRecord;\nbegin\n",
       "procedure AddRecord;\nvar\n  Key: Char;\nbegin\n  ClrScr;\n  TextColor(Yellow);\n"
       "  NormVideo;\n  WriteLn('Press a key');\n  Key := ReadKey;\n  WriteLn('Key ', Key);\n"}},
     nullptr, {},
     {{"1", Want::kOrdinary, {"Press a key"}},
      {"<x>", Want::kOrdinary, {"Key x", kPause}},
      {"", Want::kMenu, {""}},
      {"5", Want::kEnded, {"[exit 0]"}}}},
    // Crt's own Input and Output: a runtime error in a procedure still
    // leaves the terminal as it was.
    {"uses Crt, a runtime error", "Menu.pas",
     {{"CTypes;", "CTypes, Crt;"},
      {"procedure AddRecord;\nbegin\n",
       "procedure AddRecord;\nvar\n  Age: Integer;\nbegin\n  Write('Age: ');\n"
       "  ReadLn(Age);\n  WriteLn(Age);\n"}},
     nullptr, {},
     {{"1", Want::kOrdinary, {"Age: "}},
      {"abc", Want::kEnded, {"Runtime error 106", "[exit 106]"}}}},
    // Globals named after routines and types of System and of the menu's
    // machinery, legal in a plain program.
    {"globals named Str, Text, Menu, ReadLine and ShowMessage", "Menu.pas",
     {{"procedure AddRecord;\nbegin\n",
       "var\n  Str, Text, ReadLine, ShowMessage: String;\n  Menu: Integer;\n\n"
       "procedure AddRecord;\nbegin\n  Str := 'S'; Text := 'T'; ReadLine := 'R';\n"
       "  ShowMessage := 'M'; Menu := 4;\n  WriteLn(Str, Text, ReadLine, ShowMessage, Menu);\n"}},
     nullptr, {},
     {{"1", Want::kOrdinary, {"STRM4", kPause}},
      {"", Want::kMenu, {""}},
      {"5", Want::kEnded, {"[exit 0]"}}}},
    {"a title of one's own in UTF-8", "Menu.pas",
     {{"ProgramTitle  = 'A Skeleton Program';", "ProgramTitle  = '" TITLE "';"}},
     nullptr, {},
     {{"5", Want::kEnded, {"[exit 0]"}}}, TITLE},
    {"a nil pointer write", "Menu.pas",
     {{"procedure AddRecord;\nbegin\n",
       "procedure AddRecord;\nvar\n  Rec: ^Integer;\nbegin\n  Rec := nil;\n  Rec^ := 1;\n"}},
     nullptr, {},
     {{"1", Want::kEnded, {"Runtime error 216", "[exit 216]"}}}},
    {"a UTF-8 text printed", "Menu.pas",
     {{"procedure AddRecord;\nbegin\n",
       "procedure AddRecord;\nbegin\n  WriteLn('Gr\xc3\xbc\xc3\x9f" "e');\n"}},
     nullptr, {},
     {{"1", Want::kOrdinary, {"Gr\xc3\xbc\xc3\x9f" "e\n", kPause}},
      {"", Want::kMenu, {""}},
      {"5", Want::kEnded, {"[exit 0]"}}}},
};
// clang-format on

// What "Start here" says that rows of kEdits (and of the table of a
// student's reads, programs.cpp) show of a built program: each statement
// must stand in the generated file's opening comment, word for word.
const struct {
    const char* file;
    const char* says;
} kPromises[] = {
    {"Menu.c", "printf, puts, scanf, getchar and fgets all work in them"},
    {"Menu.pas", "Write, WriteLn, Read and ReadLn all work in them"},
    // "a UTF-8 text printed", "a title of one's own in UTF-8"
    {"Menu.c", "text you write in this file (saved as UTF-8) shows as typed"},
    {"Menu.pas", "text you write in this file (saved as UTF-8) shows as typed"},
    {"Menu.c", kPause},
    {"Menu.pas", kPause},
    // answers pasted at once
    {"Menu.c", "(unless the next answers are typed already)"},
    {"Menu.pas", "(unless the next answers are typed already)"},
    // the table of reads, typed here and from a file and pipes there; the
    // empty answers to scanf's %[ and to Read
    {"Menu.c", "is thrown away when it returns, so it never becomes a choice"},
    {"Menu.pas", "is thrown away when it returns, so it never becomes a choice"},
    {"Menu.c", "An empty line at the menu is no choice either and says nothing"},
    {"Menu.pas", "An empty line at the menu is no choice either and says nothing"},
    // "Ctrl+D at fgets", "Ctrl+D at ReadLn"
    {"Menu.c", "(Ctrl+D at a terminal), the program ends as soon as the procedure returns"},
    {"Menu.pas", "(Ctrl+D at a terminal), the program ends as soon as the procedure returns"},
    // "a sixth item", "a seventh item", the item texts
    {"Menu.c", "add its text to menuItems above \"Quit\" and a case for it to RunItem"},
    {"Menu.pas", "add its text to MenuItems above 'Quit' and a case for it to RunItem"},
    {"Menu.c", "room for six items of 19 letters each: the program says so when it starts"},
    {"Menu.pas", "room for six items of 19 letters each: the program says so when it starts"},
};

// The opening comment of a generated program, its lines joined by single
// blanks without the C comment's " * " margin.
std::string StartHere(const std::string& program) {
    const size_t end = program.find(program.rfind("/*", 0) == 0 ? "*/" : "}");
    std::string words;
    bool blank = false;
    for (size_t i = 0; i < end && i < program.size(); ++i) {
        const char c = program[i];
        const bool space = c == ' ' || c == '\r' || c == '\n' || c == '\t' ||
                           (c == '*' && i > 0 && program[i - 1] == ' ' && i + 1 < program.size() &&
                            program[i + 1] == ' ');
        if (space) {
            blank = true;
            continue;
        }
        if (blank && !words.empty()) words += ' ';
        blank = false;
        words += c;
    }
    return words;
}

void CheckPromises(const std::filesystem::path& generated) {
    for (const auto& promise : kPromises) {
        const std::string words = StartHere(ReadAll(generated / promise.file));
        if (words.find(promise.says) == std::string::npos)
            Fail(std::string(promise.file) + ": \"Start here\" does not say \"" + promise.says +
                 "\":\n" + words);
    }
}

std::string WithCrLf(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// A name fit for a folder.
std::string Slug(const std::string& name) {
    std::string slug;
    for (char c : name) slug += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
    return slug;
}

// Makes the edit in a copy of the generated programs, builds it and runs
// its steps.
void CheckEdit(const Edit& e, const std::string& compiler, const std::filesystem::path& generated,
               const std::filesystem::path& folder, const std::filesystem::path& socket) {
    const std::string label = std::string("\"") + e.name + "\" in " + e.file + " with " + compiler;
    std::filesystem::path from = generated;
    for (const auto& [text, edited] : e.changes) {
        if (!EditProgram(from, folder, e.file, WithCrLf(text), WithCrLf(edited)))
            return Fail(label + ": the edit cannot be made");
        from = folder;
    }
    if (e.refused != nullptr) {
        std::string log;
        if (CompileFails(compiler, folder, log) && log.find(e.refused) != std::string::npos)
            return report::Ok(label + ": refused, saying \"" + e.refused + "\"");
        return Fail(label + ": the compiler does not refuse it saying \"" + e.refused + "\":\n" +
                    log);
    }
    const std::filesystem::path program = Compile(compiler, folder, label);
    if (program.empty()) return;
    const Place p = PlaceIn(kWidth, kHeight);
    const std::vector<std::string>& items = e.items.empty() ? kItems : e.items;
    const Terminal t(socket, folder, program.string(), p);
    if (!t.started) return Fail(label + ": tmux does not start");
    Record design = kRecords[0];
    design.titleShown = e.title;
    const bool starts = e.steps.empty() || e.steps[0].typed != nullptr;
    if (starts && !CheckMenu(design, label + ", at the start", t, p, "", items)) return;
    for (size_t i = 0; i < e.steps.size(); ++i) {
        const Step& step = e.steps[i];
        const std::string typed = step.typed == nullptr ? "" : step.typed;
        const std::string what =
            label + ", step " + std::to_string(i + 1) + " (typed \"" + Visible(typed) + "\")";
        if (typed.size() > 2 && typed.front() == '<' && typed.back() == '>')
            t.Keys(typed.substr(1, typed.size() - 2));
        else if (step.typed != nullptr)
            t.Type(typed);
        bool held = true;
        switch (step.want) {
            case Want::kOrdinary:
                held = CheckOrdinary(what, t, step.texts);
                break;
            case Want::kMenu:
                held = CheckMenu(design, what, t, p, step.texts[0], items);
                break;
            case Want::kEnded:
            case Want::kEndedAtOnce:
                if (step.texts.size() > 1) held = CheckOrdinary(what, t, step.texts);
                if (held) CheckRestored(what, t, "", step.texts.back());
                if (held && step.want == Want::kEndedAtOnce &&
                    t.Plain().find(kPause) != std::string::npos)
                    return Fail(what + ": asks for Enter before it ends:\n" + t.Plain());
                break;
        }
        if (!held) return;
    }
    report::Ok(label + ": " + std::to_string(e.steps.size()) + " steps as a student expects");
}

// Typed at a terminal with the output to a file: the answers of the
// table of a student's reads, typed ahead, must make what they make from a
// file, and every program the same bytes. Nothing echoes the answers into
// the file, so a message follows the prompt on its line.
void CheckTypedReads(const std::filesystem::path& generated, const std::filesystem::path& work,
                     const std::vector<std::string>& compilers,
                     const std::filesystem::path& socket) {
    const std::string prompt = "Enter your choice : ";
    for (const StudentReads& r : kStudentReads) {
        const std::filesystem::path folder = work / ("typed-" + Slug(r.name));
        if (!EditReads(r, generated, folder)) continue;
        std::string first, firstLabel;
        for (const std::string& compiler : compilers) {
            if (!Runs(compiler) || compiler.rfind("fpc-", 0) == 0) continue;
            const std::string label = std::string("\"") + r.name + "\" built by " + compiler +
                                      ", typed with the output to a file (" + Visible(r.lines) +
                                      ")";
            const std::filesystem::path program = Compile(compiler, folder, label);
            if (program.empty()) continue;
            const std::filesystem::path out = folder / ("typed-" + compiler + ".txt");
            {
                const Terminal t(socket, folder, program.string() + " > " + out.string(),
                                 PlaceIn(kWidth, kHeight));
                if (!t.started) {
                    Fail(label + ": tmux does not start");
                    continue;
                }
                std::string lines = r.lines;
                for (size_t end; (end = lines.find('\n')) != std::string::npos;
                     lines.erase(0, end + 1))
                    t.Type(lines.substr(0, end));
                if (r.last != nullptr) t.Keys("C-d");  // no Quit: the input ends
                if (!WaitFor([&] { return t.Plain().find("[exit 0]") != std::string::npos; })) {
                    Fail(label + ": does not end with exit code 0:\n" + t.Plain());
                    continue;
                }
            }
            const std::string bytes = ReadAll(out);
            std::string lined = bytes;
            for (size_t at = 0; (at = lined.find(prompt, at)) != std::string::npos;)
                lined.insert(at += prompt.size(), "\n");
            if (Outcome(lined) != r.outcome)
                Fail(label + ": outcome \"" + Outcome(lined) + "\", not \"" + r.outcome + "\":\n" +
                     bytes);
            else if (firstLabel.empty())
                first = bytes, firstLabel = label, report::Ok(label + ": as from a file");
            else if (bytes != first)
                Fail(label + ": prints other bytes than " + firstLabel + ":\n" + Visible(bytes) +
                     "\n--- against:\n" + Visible(first));
            else
                report::Ok(label + ": as from a file, and the same bytes as " + firstLabel);
        }
    }
}

// Answers pasted into the terminal at once, before the program reads the
// first: "1", "3" and "5" must give the run they give from a pipe, Add New
// and Delete, then the end, and no pause in between takes an answer. The
// program starts once the answers are in the terminal's queue: a shell
// reads a first line, "go", then runs it.
void CheckPasted(const std::filesystem::path& generated, const std::filesystem::path& work,
                 const std::vector<std::string>& compilers, const std::filesystem::path& socket) {
    const std::filesystem::path folder = work / "pasted";
    if (!EditProgram(generated, folder, "Menu.c", "#include <stdio.h>", "#include <stdio.h>"))
        return;
    for (const std::string& compiler : compilers) {
        if (!Runs(compiler) || compiler.rfind("fpc-", 0) == 0) continue;
        const std::string label = "answers 1, 3 and 5 pasted at once, built by " + compiler;
        const std::filesystem::path program = Compile(compiler, folder, label);
        if (program.empty()) continue;
        const std::filesystem::path script = folder / ("pasted-" + compiler + ".sh");
        WriteAll(script, "read go\nexec " + program.string() + "\n");
        const Terminal t(socket, folder, "sh " + script.string(), PlaceIn(kWidth, kHeight));
        if (!t.started) {
            Fail(label + ": tmux does not start");
            continue;
        }
        t.Keys("go Enter 1 Enter 3 Enter 5 Enter");  // one command: one write to the terminal
        std::string plain;
        const bool ended = WaitFor([&] {
            plain = t.Plain();
            return plain.find("[exit 0]") != std::string::npos;
        });
        if (!ended || plain.find("Add New: write") == std::string::npos ||
            plain.find("Delete: write") == std::string::npos ||
            plain.find(kPause) != std::string::npos)
            Fail(label + ": not Add New, Delete and the end without a pause:\n" + plain);
        else
            report::Ok(label + ": Add New, Delete, the end, as from a pipe");
    }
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
    const std::filesystem::path generated = work / "generated";
    const bool ready = Generate(kRecords[0], templates, generated);
    StopGraphics();
    if (!ready) return Finish("every first edit did what a student expects");
    CheckPromises(generated);

    // One job a row and a compiler for its language, run a few at a time.
    struct Job {
        const Edit* edit;
        std::string compiler;
    };
    std::vector<Job> jobs;
    for (const Edit& e : kEdits) {
        for (int i = 3; i < argc; ++i) {
            const std::string compiler = argv[i];
            const bool pascal = compiler.rfind("fpc", 0) == 0;
            if (pascal == (std::string(e.file) == "Menu.pas")) jobs.push_back({&e, compiler});
        }
    }
    const std::filesystem::path socket = SocketStem("edits");
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 6; ++w) {
        workers.emplace_back([&] {
            for (size_t i; (i = next++) < jobs.size();) {
                const Job& job = jobs[i];
                const std::filesystem::path folder =
                    work / (Slug(job.edit->name) + "-" + Slug(job.edit->file) + "-" + job.compiler);
                std::filesystem::remove_all(folder);
                CheckEdit(*job.edit, job.compiler, generated, folder, socket);
            }
        });
    }
    for (std::thread& w : workers) w.join();
    CheckTypedReads(generated, work, std::vector<std::string>(argv + 3, argv + argc), socket);
    CheckPasted(generated, work, std::vector<std::string>(argv + 3, argv + argc), socket);
    return Finish("every first edit did what a student expects");
}
