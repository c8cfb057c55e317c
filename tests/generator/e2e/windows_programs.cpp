// End to end on Windows, as far as this machine goes: generates the default
// design's Menu.c and Menu.pas, builds both for 64-bit Windows (Menu.c with
// mingw-w64, Menu.pas with Free Pascal against Windows units built here
// from Debian's Free Pascal sources) and runs them under wine64 with input
// from a file and output to a file, over the one table of input lines:
// their bytes, CR LF read as LF, must equal those of the Linux programs.
// Wine's console does not process escape sequences, so the menu's own
// screen is not tried here.
//
// What it makes stays in the work folder for the next run: the Windows
// units (a few seconds to build) and the wine prefix (made once, by
// tests/windows/wine-run.sh, which runs every program here). Prints
// "SKIP: ..." and ends with exit code 77 when wine64 is missing or the
// prefix cannot be made.
//
// Usage: windows_programs <templates folder> <work folder> <fpc sources' rtl folder>
//                         <tests/windows/wine-run.sh>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "programs.h"

using namespace e2e;

namespace {

// The first of `names` that is a program on PATH or a path that exists.
std::string Find(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        if (name.find('/') != std::string::npos) {
            if (std::filesystem::exists(name)) return name;
        } else if (Run("command -v " + name + " > /dev/null 2>&1") == 0) {
            return name;
        }
    }
    return "";
}

// The Windows units that Menu.pas needs (the system unit, objpas and
// CTypes), then Windows and Crt, which a student's Pascal lab adds, in the
// order they build: each from the rtl folder, with its switches.
const struct {
    const char* source;
    const char* switches;
} kUnits[] = {
    {"win64/system.pp", "-Us -Sg"},
    {"objpas/objpas.pp", ""},
    {"win64/sysinit.pp", ""},
    {"inc/fpintres.pp", ""},
    {"inc/ctypes.pp", ""},
    {"win64/windows.pp", ""},
    {"../packages/rtl-console/src/win/crt.pp", ""},
};

// Builds the Windows units into `units`, unless an earlier run did.
bool BuildUnits(const std::filesystem::path& rtl, const std::filesystem::path& units) {
    if (std::filesystem::exists(units / "crt.ppu")) return true;
    std::filesystem::create_directories(units);
    const std::string includes =
        " -Fi" + (rtl / "inc").string() + " -Fi" + (rtl / "x86_64").string() + " -Fi" +
        (rtl / "win").string() + " -Fi" + (rtl / "win" / "wininc").string() + " -Fi" +
        (rtl / "win64").string() + " -Fi" + (rtl / "objpas").string() + " -Fi" +
        (rtl / ".." / "packages" / "rtl-console" / "src" / "inc").string();
    for (const auto& unit : kUnits) {
        const std::filesystem::path source = rtl / unit.source;
        const std::string log = (units / (source.stem().string() + ".log")).string();
        // Each compiles in its own folder, where its include files are.
        if (Run("cd " + source.parent_path().string() +
                " && ppcx64 -Twin64 -XPx86_64-w64-mingw32- " + unit.switches + includes + " -Fu" +
                units.string() + " -FE" + units.string() + " " + source.string() + " > " + log +
                " 2>&1") != 0) {
            Fail(std::string("the Windows unit ") + unit.source +
                 " does not build: " + ReadAll(log));
            std::filesystem::remove(units / (source.stem().string() + ".ppu"));
            return false;
        }
    }
    return true;
}

// `text` with each LF as CR LF, as the generated programs have it.
std::string CrLf(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// A student's edits that the Windows builds take as the Linux ones do: each
// is made in the generated program, built for Windows and run under wine
// with `lines` from a file; the output must hold `shown`.
struct WindowsEdit {
    const char* name;
    const char* compiler;
    const char* file;
    const char* from;  // LF line ends here, CR LF in the file
    std::string to;
    const char* lines;  // nullptr: built only, never run
    const char* shown;
};

void CheckEdits(const std::filesystem::path& generated, const std::filesystem::path& work,
                const std::string& wine) {
    // clang-format off
    const WindowsEdit kEdits[] = {
        // No Windows header is in scope of a student's code.
        {"a student's own names", "mingw", "Menu.c", "static void AddRecord(void)\n{\n",
         kOwnNamesC, "1\n5\n", kOwnNamesShown},
        {"a student's own names", "fpc-win64", "Menu.pas", "procedure AddRecord;\nbegin\n",
         kOwnNamesPascal, "1\n5\n", kOwnNamesShown},
        // Names of Windows' headers, which a plain program with the
        // student's four headers may use, and the machinery's console
        // calls among them.
        {"names of Windows' headers", "mingw", "Menu.c", "static void AddRecord(void)\n{\n",
         "#define SIZE 100\ntypedef int POINT, RECT, BYTE, WORD, DWORD, BOOL, HANDLE, CHAR, LONG,\n"
         "    INT, FLOAT;\nint eof = 1;\n"
         "void Beep(void);\nvoid Beep(void) { printf(\"Beep \"); }\n"
         "void WriteFile(void);\nvoid WriteFile(void) { printf(\"WriteFile \"); }\n"
         "void GetStdHandle(void);\nvoid GetStdHandle(void) { printf(\"GetStdHandle \"); }\n"
         "void tell(void);\nvoid tell(void) { printf(\"tell \"); }\n"
         "void chmod(void);\nvoid chmod(void) { printf(\"chmod \"); }\n"
         "void umask(void);\nvoid umask(void) { printf(\"umask \"); }\n"
         "void setmode(void);\nvoid setmode(void) { printf(\"setmode \"); }\n"
         "void filelength(void);\nvoid filelength(void) { printf(\"filelength \"); }\n\n"
         "static void AddRecord(void)\n{\n    BOOL b = 1;\n    DWORD d = SIZE;\n\n"
         "    Beep(); WriteFile(); GetStdHandle(); tell(); chmod(); umask(); setmode();\n"
         "    filelength();\n    printf(\"%d %d %d.\\n\", b, (int)d, eof);\n",
         "1\n5\n", "Beep WriteFile GetStdHandle tell chmod umask setmode filelength 1 100 1.\n"},
        {"globals named Str, Text, Menu, ReadLine and ShowMessage", "fpc-win64", "Menu.pas",
         "procedure AddRecord;\nbegin\n",
         "var\n  Str, Text, ReadLine, ShowMessage: String;\n  Menu: Integer;\n\n"
         "procedure AddRecord;\nbegin\n  Str := 'S'; Text := 'T'; ReadLine := 'R';\n"
         "  ShowMessage := 'M'; Menu := 4;\n  WriteLn(Str, Text, ReadLine, ShowMessage, Menu);\n",
         "1\n5\n", "STRM4\n"},
        // A Pascal lab's unit of screens, added to the one uses clause.
        // Crt on Windows reads and writes the console itself, and under
        // Wine without a console its ReadLn waits for good, in a plain
        // program too: the Windows build is only compiled here.
        {"uses Crt, with ClrScr and TextColor", "fpc-win64", "Menu.pas",
         "CTypes;\n\nprocedure AddRecord;\nbegin\n",
         "CTypes, Crt;\n\nprocedure AddRecord;\nbegin\n  ClrScr;\n  TextColor(Yellow);\n"
         "  WriteLn('Crt');\n  NormVideo;\n",
         nullptr, nullptr},
        {"a title of one's own in UTF-8", "mingw", "Menu.c",
         "programTitle[] = \"A Skeleton Program\";", "programTitle[] = \"" TITLE "\";", "5\n",
         "\n" TITLE "\n"},
        {"a title of one's own in UTF-8", "fpc-win64", "Menu.pas",
         "ProgramTitle  = 'A Skeleton Program';", "ProgramTitle  = '" TITLE "';", "5\n",
         "\n" TITLE "\n"},
    };
    // clang-format on
    for (const WindowsEdit& e : kEdits) {
        const std::string label = std::string("\"") + e.name + "\" built by " + e.compiler;
        std::string folderName = std::string("edit-") + e.compiler + "-";
        for (const char* c = e.name; *c != '\0'; ++c)
            folderName += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '-';
        const std::filesystem::path folder = work / folderName;
        if (!EditProgram(generated, folder, e.file, CrLf(e.from), CrLf(e.to))) continue;
        const std::filesystem::path program = Compile(e.compiler, folder, label);
        if (program.empty()) continue;
        if (e.lines == nullptr) {
            report::Ok(label + ": builds without a warning");
            continue;
        }
        std::string out;
        const int code = RunWith(wine + " " + program.string(), folder, e.lines, out);
        if (code != 0) Fail(label + ": exit code " + std::to_string(code));
        if (out.find(CrLf(e.shown)) == std::string::npos)
            Fail(label + ": does not show \"" + Visible(e.shown) + "\":\n" + out);
        else
            report::Ok(label + ": shows \"" + Visible(e.shown) + "\"");
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <templates> <work> <fpc rtl sources> <wine-run.sh>\n",
                     argv[0]);
        return 2;
    }
    const std::filesystem::path templates = argv[1], work = argv[2], rtl = argv[3];
    if (Find({"wine64", "/usr/lib/wine/wine64"}).empty()) report::Skip("wine64 is not installed");
    std::filesystem::create_directories(work);
    // One prefix for every run in this build. The check runs in a Wine
    // session of that prefix (tests/windows/wine-session.sh): it makes the
    // prefix, keeps one server up for all the runs and ends it after them.
    const std::filesystem::path prefix = std::filesystem::absolute(work / "wine-prefix");
    const std::string wine = std::string(argv[4]) + " " + prefix.string();

    StartGraphics();
    const std::filesystem::path folder = work / "default";
    const bool generated = Generate(kRecords[0], templates, folder);
    StopGraphics();
    if (!generated || !BuildUnits(rtl, work / "units"))
        return Finish("the Windows programs ran under wine as on Linux");

    // The Linux program first: what the others must print.
    std::vector<Runnable> programs;
    const std::filesystem::path reference = Compile("gcc", folder, "Menu.c with gcc");
    if (!reference.empty()) programs.push_back({"Menu.c with gcc", reference.string(), false});
    setenv("ZENTRELLO_WIN64_UNITS", (work / "units").c_str(), 1);
    for (const char* compiler : {"mingw", "fpc-win64"}) {
        const std::string label = std::string("the Windows build by ") + compiler;
        const std::filesystem::path program = Compile(compiler, folder, label);
        if (program.empty()) continue;
        programs.push_back({label, wine + " " + program.string(), true});
        // The first run makes the prefix.
        std::string out;
        if (programs.size() == 2 && (RunWith(programs.back().command, folder, "", out) == 77 ||
                                     !std::filesystem::exists(prefix / "system.reg")))
            report::Skip("the wine prefix cannot be made in " + prefix.string());
    }
    if (programs.size() == 3) {
        const int before = report::Failures();
        CheckSameLines(programs, folder);
        if (report::Failures() == before)
            report::Ok(
                "Menu.c and Menu.pas for Windows, under wine, take the table of lines as "
                "the Linux program does, byte for byte");
    }
    // A student's first reads, from a file and from a pipe, against the
    // Linux program's bytes.
    if (programs.size() == 3) CheckEdits(folder, work, wine);
    if (programs.size() == 3)
        CheckSameReads(folder, work, {"gcc", "mingw", "fpc-win64"}, wine, true);
    return Finish("the Windows programs ran under wine as on Linux");
}
