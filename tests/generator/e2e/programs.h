// What the end-to-end drivers of the generated programs share: the records
// they generate from, and generating, compiling and running the programs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "report.h"
#include "visible.h"

namespace e2e {

// A design to generate from. Texts are code page 437 bytes as the record
// holds them; each *Shown is what a UTF-8 terminal must show for that text
// (nullptr where it is the same as the bytes, plain ASCII). A record whose
// title is nullptr stands for the defaults that InitDataStruc sets.
struct Record {
    const char* name;
    const char* title;
    const char* titleShown;
    const char* author;
    const char* authorShown;
    const char* prompt;
    const char* promptShown;
    int16_t back, border, borderText, menu, menuText;
};

// The default record first, then every character class that breaks a
// literal, a format or a terminal, and texts of the longest lengths.
extern const std::vector<Record> kRecords;

// A title a teacher writes into a generated program, as a UTF-8 editor
// saves it.
#define TITLE "Caf\xc3\xa9 Manager \xe2\x80\x93 Lab 1"

// Helpers a student writes above AddRecord, named as first labs name them
// and so as the menu's machinery might; each text ends with AddRecord's
// first lines, which use every one of them and print kOwnNamesShown. LF
// line ends.
extern const char kOwnNamesC[];
extern const char kOwnNamesPascal[];
extern const char kOwnNamesShown[];

// One text of the record as Generate left it (0 title, 1 author, 2 prompt),
// and what a terminal must show for it.
const char* Bytes(int text);
std::string Shown(const Record& r, int text);

// The drivers report through report.h.
using report::Fail;
using report::Finish;

std::string ReadAll(const std::filesystem::path& path);
void WriteAll(const std::filesystem::path& path, const std::string& bytes);
// Runs a shell command line; returns its exit code (-1 if it did not exit).
int Run(const std::string& command);
using support::Visible;

// Starts the headless graphics that buildMenu draws its progress dots on.
void StartGraphics();
void StopGraphics();

// Puts `r` into the record and writes Menu.c and Menu.pas into `folder`
// (emptied first) from the templates in `templates`. False on a failure,
// which is reported.
bool Generate(const Record& r, const std::filesystem::path& templates,
              const std::filesystem::path& folder);

// Compiles the program of `folder` with `compiler`, a name of the compiler
// table that the Python checks share (tests/e2e/support/compilers.txt):
// gcc, clang, fpc make a program to run; mingw compiles Menu.c for
// Windows; fpc-windows compiles Menu.pas's Windows branch without linking.
// Warnings (and fpc's notes) fail. Returns the file made, or an empty path when it does not
// compile (reported).
std::filesystem::path Compile(const std::string& compiler, const std::filesystem::path& folder,
                              const std::string& label);

// Compiles as Compile does; true when the compiler refuses the program,
// with what it said in `log`.
bool CompileFails(const std::string& compiler, const std::filesystem::path& folder,
                  std::string& log);

// Copies Menu.c and Menu.pas from `folder` into `into`, replacing in `file`
// the one occurrence of `from` by `to`: a user's edit. False (reported)
// when `from` is not there exactly once.
bool EditProgram(const std::filesystem::path& folder, const std::filesystem::path& into,
                 const std::string& file, const std::string& from, const std::string& to);

// True for the compilers whose program runs on this machine (the table's
// "program" rows).
bool Runs(const std::string& compiler);

// Runs `command` (a program's path, or a runner and the path) with `input`
// on its standard input and its output into a file in `folder`; returns
// the exit code and leaves the output in `out`.
int RunWith(const std::string& command, const std::filesystem::path& folder,
            const std::string& input, std::string& out, const std::string& environment = "");

// Runs `command` as a grader does that talks to it over pipes a line at a
// time: waits for its output to end with a new prompt (": " or "? "),
// sends the next line of `lines`, and so on; after the last line closes
// its input and reads to the end. Returns the exit code, or -2 when a
// prompt does not come within a minute (the program is then killed), and
// leaves the output in `out`.
int RunLineByLine(const std::string& command, const std::string& lines, std::string& out);

// A program to run over the table of lines: its label, its command line,
// and whether it writes CR LF line ends (a Windows program), which are read
// as LF before it is compared.
struct Runnable {
    std::string label;
    std::string command;
    bool windows;
};

// The one table of input lines: every program takes each line alike, with
// the outcome given, and prints the very same bytes as the first. Outcome:
// one letter for each message shown, in order: A, M, D, V for the four
// procedures, ? for a refused line. Where Windows reads a line otherwise
// (a byte 0x1A ends the input there), its own outcome is given, and its
// bytes are not compared.
void CheckSameLines(const std::vector<Runnable>& programs, const std::filesystem::path& folder);

// The outcome letters of a plain menu's output: A, M, D, V for the four
// procedures' messages, ? for a refused line, in order.
std::string Outcome(const std::string& out);

// A student's first reads in AddRecord, written alike in C and in Pascal,
// with lines that answer them and what the menu must make of those.
struct StudentReads {
    const char* name;
    const char* c;       // AddRecord's first lines in Menu.c, LF line ends
    const char* pascal;  // its declarations, "begin" and first lines in Menu.pas
    const char* lines;
    const char* outcome;  // as Outcome gives it
    const char* last;     // the output's last line, or nullptr
};
extern const std::vector<StudentReads> kStudentReads;

// Copies the programs of `generated` into `folder` with AddRecord edited
// as `r` says; false (reported) when the edit cannot be made.
bool EditReads(const StudentReads& r, const std::filesystem::path& generated,
               const std::filesystem::path& folder);

// The table of a student's first reads: AddRecord edited alike in Menu.c
// and Menu.pas to read as a first lab does (fgets, scanf, getchar; ReadLn,
// Read), and lines that answer it, some of them leaving part of a line
// unread. Each edit is made in the programs of `generated` and built by
// each of `compilers` in a folder under `work`; each program reads the
// lines from a file and, with `pipes`, from a pipe, and must print the
// same bytes as the first (CR LF read as LF from a Windows program, which
// runs with `runner` before its path), with the outcome given: what a
// procedure leaves unread never becomes a choice, and an end of input
// that it meets ends the program.
void CheckSameReads(const std::filesystem::path& generated, const std::filesystem::path& work,
                    const std::vector<std::string>& compilers, const std::string& runner,
                    bool pipes);

}  // namespace e2e
