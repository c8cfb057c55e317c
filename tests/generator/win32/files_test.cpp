// Storing the outputs on Windows (run under Wine): binary files, the backup
// kept in order, temporaries removed after every failure and every end of
// the program, Windows' own refusals (a file in use, a read-only file), and
// folders whose names are not in the ANSI code page.
#include "files.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "buildmenu.h"
#include "case.h"
#include "expander.h"
#include "graphics.h"
#include "headless.h"
#include "key_codes.h"
#include "menugen.h"
#include "outputfile.h"
#include "screen_test.h"
#include "scritem.h"
#include "toolkit.h"

using support::ReadFile;
using support::WriteFile;

namespace {

// Two directives between lines that end in LF and in CR LF: the template is
// read in text mode, the output has CR LF everywhere.
const std::string kTemplate =
    "a\nb\r\n\x02"
    "5\n\x02#";

// What the expansion of kTemplate gives in memory, where no file is involved.
std::string Expected() {
    std::string out;
    expander::ExpandBytes(reinterpret_cast<const unsigned char*>(kTemplate.data()),
                          kTemplate.size(), Language::Verbatim, out);
    return out;
}

// Names in the current folder, sorted, space separated.
std::string Listing(const std::filesystem::path& folder = ".") {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string out;
    for (const std::string& name : names) out += (out.empty() ? "" : " ") + name;
    return out;
}

BuildOutcome Build() {
    return buildMenu("cMenu.scr", "Menu.c", Language::Verbatim);
}

// The steps buildFault refuses in the current case, and with what.
struct Refusal {
    const char* step;
    int error;
};
std::vector<Refusal> g_refusals;
int Refuse(const char* step) {
    for (const Refusal& refusal : g_refusals)
        if (std::string(step) == refusal.step) return refusal.error;
    return 0;
}

class WindowsFilesTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        InitDataStruc();
        // A death test's child runs SetUp again: it works in its parent's
        // folder, which the parent names in the environment.
        if (const char* parent = std::getenv("ZENTRELLO_TEST_FOLDER"); parent && *parent) {
            std::filesystem::current_path(parent);
        } else {
            folder_.Enter("win32-files");
            SetEnvironmentVariableA("ZENTRELLO_TEST_FOLDER", nullptr);
        }
        WriteFile("cMenu.scr", kTemplate);
    }
    void TearDown() override {
        buildFault = nullptr;
        g_refusals.clear();
        folder_.Leave(HasFailure());
        ScreenTest::TearDown();
    }
    // Lets a death test's child find this folder.
    void ShareFolder() {
        const std::string here = std::filesystem::current_path().string();
        _putenv_s("ZENTRELLO_TEST_FOLDER", here.c_str());
    }
    support::TempFolder folder_;
};

TEST_F(WindowsFilesTest, WritesBinaryAndKeepsTheOldOutputAsBackup) {
    BuildOutcome outcome = Build();
    ASSERT_EQ(outcome.status, BuildStatus::kWritten) << buildReason(outcome);
    EXPECT_EQ(ReadFile("Menu.c"), Expected());
    EXPECT_EQ(Listing(), "Menu.c cMenu.scr");

    // Unchanged: no backup is made.
    ASSERT_EQ(Build().status, BuildStatus::kWritten);
    EXPECT_EQ(Listing(), "Menu.c cMenu.scr");

    // Changed twice: the backup is the output before the last run.
    WriteFile("Menu.c", "first\r\n");
    ASSERT_EQ(Build().status, BuildStatus::kWritten);
    EXPECT_EQ(ReadFile("Menu.c.bak"), "first\r\n");
    WriteFile("Menu.c", "second\r\n");
    ASSERT_EQ(Build().status, BuildStatus::kWritten);
    EXPECT_EQ(ReadFile("Menu.c"), Expected());
    EXPECT_EQ(ReadFile("Menu.c.bak"), "second\r\n");
    EXPECT_EQ(Listing(), "Menu.c Menu.c.bak cMenu.scr");
}

// Every step of storing refused in turn: the old output and its old backup
// stay as they were, and no temporary is left.
TEST_F(WindowsFilesTest, AFailedStepLeavesTheOldFilesAndNoTemporary) {
    struct Row {
        std::vector<Refusal> refusals;
        BuildStatus status;
        FailedFile file;
        const char* reason;
    };
    const Row rows[] = {
        // The copy is made only where the link is refused.
        {{{"link backup", EPERM}, {"copy backup", ENOSPC}},
         BuildStatus::kOutputNotWritten,
         FailedFile::kBackup,
         "disk full"},
        {{{"place backup", kInUse}},
         BuildStatus::kOutputNotWritten,
         FailedFile::kBackup,
         "file in use"},
        {{{"place output", EACCES}},
         BuildStatus::kOutputNotWritten,
         FailedFile::kOutput,
         "permission denied"},
        {{{"link backup", EPERM}}, BuildStatus::kWritten, FailedFile::kNone, "written"},
    };
    buildFault = Refuse;
    for (const Row& row : rows) {
        SCOPED_TRACE(support::Case(row.refusals.back().step)
                         .With("error", row.refusals.back().error)
                         .With("refusals", row.refusals.size()));
        WriteFile("Menu.c", "old\r\n");
        WriteFile("Menu.c.bak", "older\r\n");
        g_refusals = row.refusals;
        const BuildOutcome outcome = Build();
        EXPECT_EQ(outcome.status, row.status);
        EXPECT_EQ(outcome.file, row.file);
        EXPECT_STREQ(buildReason(outcome), row.reason);
        if (row.status == BuildStatus::kWritten) {
            EXPECT_EQ(ReadFile("Menu.c"), Expected());
            EXPECT_EQ(ReadFile("Menu.c.bak"), "old\r\n");
        } else {
            EXPECT_EQ(ReadFile("Menu.c"), "old\r\n");
            EXPECT_EQ(ReadFile("Menu.c.bak"), "older\r\n");
        }
        EXPECT_EQ(Listing(), "Menu.c Menu.c.bak cMenu.scr");
    }
}

namespace {

// What another program puts in the place of a name at a step of placing
// the output, in the current case.
const char* g_changeStep = nullptr;
void (*g_change)() = nullptr;
int ChangeAtStep(const char* step) {
    if (g_changeStep == nullptr || std::strcmp(step, g_changeStep) != 0) return 0;
    g_changeStep = nullptr;
    g_change();
    return 0;
}

}  // namespace

// What the run moves aside or replaces is checked to be the file it looked
// at: a folder or another file put there meanwhile stays where it was put,
// with what it holds, and is named as that file's failure.
TEST_F(WindowsFilesTest, WhatWasPutInAPlaceMeanwhileStays) {
    struct Row {
        const char* name;
        const char* step;
        void (*change)();
        FailedFile file;
        const char* reason;
        const char* backup;  // Menu.c.bak's bytes afterwards, or the notes in it
        const char* output;  // Menu.c's
    };
    const Row rows[] = {
        {"Menu.c.bak made a folder", "place backup",
         [] {
             std::filesystem::remove("Menu.c.bak");
             std::filesystem::create_directory("Menu.c.bak");
             WriteFile("Menu.c.bak/notes", "mine\r\n");
         },
         FailedFile::kBackup, "is a folder", "mine\r\n", "old\r\n"},
        {"Menu.c replaced by another file", "place output",
         [] {
             std::filesystem::remove("Menu.c");
             WriteFile("Menu.c", "another\r\n");
         },
         FailedFile::kOutput, "changed meanwhile", "older\r\n", "another\r\n"},
    };
    buildFault = ChangeAtStep;
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(support::Case(row.name).With("at step", row.step));
        const std::filesystem::path here = std::filesystem::current_path();
        const std::filesystem::path folder = here / ("changed" + std::to_string(i));
        std::filesystem::create_directory(folder);
        std::filesystem::current_path(folder);
        WriteFile("cMenu.scr", kTemplate);
        WriteFile("Menu.c", "old\r\n");
        WriteFile("Menu.c.bak", "older\r\n");
        g_changeStep = row.step;
        g_change = row.change;
        const BuildOutcome outcome = Build();
        EXPECT_EQ(outcome.status, BuildStatus::kOutputNotWritten);
        EXPECT_EQ(outcome.file, row.file);
        EXPECT_STREQ(buildReason(outcome), row.reason);
        EXPECT_EQ(ReadFile(std::filesystem::is_directory("Menu.c.bak") ? "Menu.c.bak/notes"
                                                                       : "Menu.c.bak"),
                  row.backup);
        EXPECT_EQ(ReadFile("Menu.c"), row.output);
        EXPECT_EQ(Listing(), "Menu.c Menu.c.bak cMenu.scr");
        std::filesystem::current_path(here);
    }
    buildFault = nullptr;
}

// What Windows refuses, named in words that fit the pop-up.
TEST_F(WindowsFilesTest, WindowsRefusalsAreNamedAndChangeNothing) {
    struct Row {
        const char* name;
        void (*prepare)(HANDLE& held);
        FailedFile file;
        const char* reason;
        const char* old;  // Menu.c's bytes before and after
    };
    const Row rows[] = {
        {"a folder named Menu.c", [](HANDLE&) { std::filesystem::create_directory("Menu.c"); },
         FailedFile::kOutput, "is a folder", ""},
        {"a read-only Menu.c",
         [](HANDLE&) {
             WriteFile("Menu.c", "old\r\n");
             SetFileAttributesW(L"Menu.c", FILE_ATTRIBUTE_READONLY);
         },
         FailedFile::kOutput, "read-only", "old\r\n"},
        // Held open without sharing, as an editor that locks its file does;
        // Windows checks the sharing of every open, whatever its process.
        {"Menu.c held open",
         [](HANDLE& held) {
             WriteFile("Menu.c", "old\r\n");
             held = CreateFileW(L"Menu.c", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
         },
         FailedFile::kOutput, "file in use", "old\r\n"},
        {"a folder named Menu.c.bak",
         [](HANDLE&) {
             WriteFile("Menu.c", "old\r\n");
             std::filesystem::create_directory("Menu.c.bak");
         },
         FailedFile::kBackup, "is a folder", "old\r\n"},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(support::Case(row.name));
        const std::filesystem::path here = std::filesystem::current_path();
        const std::filesystem::path folder = here / ("case" + std::to_string(i));
        std::filesystem::create_directory(folder);
        std::filesystem::current_path(folder);
        WriteFile("cMenu.scr", kTemplate);
        HANDLE held = INVALID_HANDLE_VALUE;
        row.prepare(held);
        const std::string before = Listing();

        const BuildOutcome outcome = Build();
        EXPECT_EQ(outcome.status, BuildStatus::kOutputNotWritten);
        EXPECT_EQ(outcome.file, row.file);
        EXPECT_STREQ(buildReason(outcome), row.reason);
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        EXPECT_EQ(Listing(), before);
        EXPECT_EQ(ReadFile("Menu.c"), row.old);
        SetFileAttributesW(L"Menu.c", FILE_ATTRIBUTE_NORMAL);
        std::filesystem::current_path(here);
    }
}

// Folders named in and outside the ANSI code page: the outputs land in them.
TEST_F(WindowsFilesTest, WorksInFoldersOfAnyName) {
    const wchar_t* names[] = {L"M\u00fcller \u00fc", L"\u03b1\u03b2\u03b3 \u65e5\u672c"};
    for (const wchar_t* name : names) {
        SCOPED_TRACE(support::Case("folder").With("name", std::filesystem::path(name).u8string()));
        const std::filesystem::path here = std::filesystem::current_path();
        ASSERT_TRUE(CreateDirectoryW(name, nullptr));
        ASSERT_TRUE(SetCurrentDirectoryW(name));
        WriteFile("cMenu.scr", kTemplate);
        WriteFile("Menu.c", "old\r\n");
        const BuildOutcome outcome = Build();
        EXPECT_EQ(outcome.status, BuildStatus::kWritten) << buildReason(outcome);
        EXPECT_EQ(ReadFile("Menu.c"), Expected());
        EXPECT_EQ(ReadFile("Menu.c.bak"), "old\r\n");
        EXPECT_EQ(Listing(), "Menu.c Menu.c.bak cMenu.scr");
        std::filesystem::current_path(here);
    }
}

// Bytes of a file named in full, through the \\?\ form that takes any length.
void PutLong(const std::wstring& name, const std::string& bytes) {
    HANDLE file = CreateFileW((L"\\\\?\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD put = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
    CloseHandle(file);
}

// Names in a folder named in full, sorted, space separated (the C++
// library's folder listing takes no \\?\ name).
std::string ListLong(const std::wstring& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((L"\\\\?\\" + folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return "(no folder)";
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(std::filesystem::path(name).u8string());
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    std::string out;
    for (const std::string& name : names) out += (out.empty() ? "" : " ") + name;
    return out;
}

std::string GetLong(const std::wstring& name) {
    HANDLE file = CreateFileW((L"\\\\?\\" + name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "(none)";
    std::string bytes(1 << 16, '\0');
    DWORD got = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    CloseHandle(file);
    bytes.resize(got);
    return bytes;
}

// Names past MAX_PATH, named in full as a user's folder would be: the
// template is read, the output written, the old one kept as the backup and
// no temporary left, as in a short folder.
TEST_F(WindowsFilesTest, WorksInFoldersPastMaxPath) {
    const std::wstring here = std::filesystem::current_path().wstring();
    const size_t lengths[] = {MAX_PATH - 20, MAX_PATH + 10, 400, 1000};
    for (size_t length : lengths) {
        // Folders of 100 characters each, the last one shortened to give
        // the folder its length.
        std::wstring folder = here;
        int depth = 0;
        while (folder.size() < length) {
            const size_t part = std::min<size_t>(100, length - folder.size() - 1);
            folder += L"\\" + std::wstring(part, static_cast<wchar_t>(L'a' + depth++));
            ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr) ||
                        GetLastError() == ERROR_ALREADY_EXISTS);
        }
        SCOPED_TRACE(support::Case("folder").With("characters", folder.size()));
        PutLong(folder + L"\\cMenu.scr", kTemplate);
        PutLong(folder + L"\\Menu.c", "old\r\n");
        const std::string in = std::filesystem::path(folder + L"\\cMenu.scr").u8string();
        const std::string out = std::filesystem::path(folder + L"\\Menu.c").u8string();
        for (int run = 0; run < 2; ++run) {
            const BuildOutcome outcome = buildMenu(in.c_str(), out.c_str(), Language::Verbatim);
            EXPECT_EQ(outcome.status, BuildStatus::kWritten)
                << "run " << run << ": " << buildReason(outcome);
        }
        EXPECT_EQ(GetLong(folder + L"\\Menu.c"), Expected());
        EXPECT_EQ(GetLong(folder + L"\\Menu.c.bak"), "old\r\n");
        EXPECT_EQ(ListLong(folder), "Menu.c Menu.c.bak cMenu.scr");
    }
}

// A template not found: the generation run names the folder it looked in
// as Windows names the current folder (from UTF-16), its end within the
// line, the letters of code page 437 as they are and "?" for the rest.
TEST_F(WindowsFilesTest, NamesTheFolderOfAMissingTemplate) {
    const std::filesystem::path here = std::filesystem::current_path();
    const std::wstring name = L"Mein Ordner M\u00fcller \u00fc \u03b1\u03b2\u03b3 \u65e5\u672c";
    ASSERT_TRUE(CreateDirectoryW(name.c_str(), nullptr));
    ASSERT_TRUE(SetCurrentDirectoryW(name.c_str()));
    const Rect line = {195, 260, 452, 272};  // the row under the completion line
    for (int k = 1; k <= 3; ++k) headless::press(support::kEnter, 1000 * k);
    headless::watch(2500);
    MenuGenerator();
    const headless::Picture seen = headless::picture_at(2500);
    setfillstyle(SOLID_FILL, 8);
    bar(line.left, line.top, line.right, line.bottom);
    Shadow("in ...n Ordner M\x81ller \x81 \xe0?? ??", 200, 262, 15);
    const headless::Picture want = Snapshot();
    for (int colour : {15, 0})
        EXPECT_EQ(PixelsOf(seen, line, colour), PixelsOf(want, line, colour))
            << "colour " << colour;
    std::filesystem::current_path(here);
}

// Temporaries of the pattern that no run writes are removed once stale;
// fresh ones and other names stay.
TEST_F(WindowsFilesTest, RemovesOnlyStaleTemporaries) {
    const char* names[] = {"Menu.c.tmpAbC123", "Menu.c.tmpZZZZZZ", "Menu.c.tmp-bad-",
                           "Menu.c.tmpAB"};
    for (const char* name : names) WriteFile(name, "x");
    // Two of them an hour old.
    for (const char* name : {"Menu.c.tmpAbC123", "Menu.c.tmp-bad-"}) {
        HANDLE file =
            CreateFileA(name, FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << name;
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        ULARGE_INTEGER t = {{now.dwLowDateTime, now.dwHighDateTime}};
        t.QuadPart -= 3600ull * 10000000u;
        const FILETIME old = {t.LowPart, t.HighPart};
        SetFileTime(file, nullptr, nullptr, &old);
        CloseHandle(file);
    }
    outputfile::RemoveStale("Menu.c");
    EXPECT_EQ(Listing(), "Menu.c.tmp-bad- Menu.c.tmpAB Menu.c.tmpZZZZZZ cMenu.scr");
}

// The program ends (a closed window calls exit, or it is killed) while an
// output is in flight: the old files stay and no temporary is left. Each
// case ends a child process at one moment of the run.
TEST_F(WindowsFilesTest, AnEndInMidRunLeavesTheOldFilesAndNoTemporary) {
    WriteFile("Menu.c", "old\r\n");
    WriteFile("Menu.c.bak", "older\r\n");
    ShareFolder();
    // While the temporary is open and being written.
    EXPECT_EXIT(
        {
            outputfile::Temporary temp;
            if (outputfile::Create("Menu.c", 0644, temp) != 0) std::exit(3);
            for (int i = 0; i < 1000; ++i) _write(temp.fd, "0123456789abcdef", 16);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(Listing(), "Menu.c Menu.c.bak cMenu.scr");
    // Killed while writing, with no exit handler run: the system deletes
    // the temporary with its handle.
    EXPECT_EXIT(
        {
            outputfile::Temporary temp;
            if (outputfile::Create("Menu.c", 0644, temp) != 0) std::exit(3);
            _write(temp.fd, "0123456789abcdef", 16);
            TerminateProcess(GetCurrentProcess(), 5);
        },
        ::testing::ExitedWithCode(5), "");
    EXPECT_EQ(Listing(), "Menu.c Menu.c.bak cMenu.scr");
    // After the backup is placed, as the output is about to be: the old
    // backup set aside goes back.
    EXPECT_EXIT(
        {
            buildFault = [](const char* step) -> int {
                if (std::string(step) == "place output") std::exit(0);
                return 0;
            };
            Build();
            std::exit(4);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(Listing(), "Menu.c Menu.c.bak cMenu.scr");
    EXPECT_EQ(ReadFile("Menu.c"), "old\r\n");
    EXPECT_EQ(ReadFile("Menu.c.bak"), "older\r\n");
    _putenv_s("ZENTRELLO_TEST_FOLDER", "");
}

// A write the disk refuses reaches the message as the system's error.
// Under Wine, the Linux device that is always full stands for a full disk
// (every write to it fails with ERROR_DISK_FULL); a Windows without it
// skips the case. A disk that takes part of a write first is the Windows
// checks' full_disk.py.
TEST_F(WindowsFilesTest, AFullDiskIsNamedAsSuch) {
    struct Row {
        size_t bytes;  // written before the end of the expansion
        const char* reason;
    };
    // One byte, and more than a write block, so that both the last write
    // and a write in mid-expansion meet the full disk.
    const Row rows[] = {{1, "disk full"}, {3 * expander::kWriteBlock + 7, "disk full"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(support::Case("a full disk").With("bytes", row.bytes));
        HANDLE full =
            CreateFileW(L"Z:\\dev\\full", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, 0, nullptr);
        if (full == INVALID_HANDLE_VALUE) GTEST_SKIP() << "no full device here (not Wine)";
        const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(full), _O_WRONLY | _O_BINARY);
        ASSERT_GE(fd, 0);
        auto source = std::make_unique<expander::Source>();
        auto sink = std::make_unique<expander::Sink>();
        const std::string text(row.bytes, 'x');
        source->data = reinterpret_cast<const unsigned char*>(text.data());
        source->end = text.size();
        sink->fd = fd;
        EXPECT_EQ(expander::Expand(*source, *sink, Language::Verbatim), expander::End::kWriteError);
        _close(fd);
        EXPECT_EQ(sink->error, ENOSPC);
        const BuildOutcome outcome = {BuildStatus::kOutputNotWritten, sink->error,
                                      FailedFile::kOutput};
        EXPECT_STREQ(buildReason(outcome), row.reason);
    }
}

// Sizes past 4 GiB fit the file layer's types.
TEST(WindowsFileTypes, SizesAreSixtyFourBits) {
    EXPECT_EQ(sizeof(off_t), 8u);
    struct stat info;
    EXPECT_EQ(sizeof(info.st_size), 8u);
}

}  // namespace
