// The output is replaced safely: failures leave the old file as it was and
// no temporary file behind; a changed file keeps one backup.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <linux/fuse.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "buildmenu.h"
#include "case.h"
#include "generator_test.h"
#include "hung_mount.h"
#include "menugen.h"
#include "scritem.h"

using generator_test::Exists;
using generator_test::Listing;
using generator_test::ReadFile;
using generator_test::WriteFile;

using ReplaceTest = GeneratorTest;

namespace {

const std::string kTemplate =
    "title \x02"
    "5\n\x02#";

// Runs `prepare` and then buildMenu in a forked child, so that limits and
// a dropped privilege stay there; returns the child's outcome (error -1
// when the child did not report one).
BuildOutcome InChild(const char* templateName, const char* outputName,
                     const std::function<void()>& prepare) {
    BuildOutcome outcome{BuildStatus::kWritten, -1, FailedFile::kNone};
    const std::string report = generator_test::InChild([&] {
        prepare();
        const BuildOutcome built = buildMenu(templateName, outputName, Language::C);
        return std::string(reinterpret_cast<const char*>(&built), sizeof built);
    });
    if (report.size() == sizeof outcome) std::memcpy(&outcome, report.data(), sizeof outcome);
    return outcome;
}

// A template of `big` beside an old Menu.c.
std::function<void()> BigTemplate(const std::string& big) {
    return [big] {
        WriteFile("t.scr", big);
        WriteFile("Menu.c", "old");
    };
}

// The limit `ulimit -f` sets, with SIGXFSZ at its default action.
std::function<void()> FileSizeLimit(rlim_t bytes) {
    return [bytes] {
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit = {bytes, bytes};
        setrlimit(RLIMIT_FSIZE, &limit);
    };
}

// Root writes wherever it likes; the permission cases need an ordinary user.
void DropPrivilege() {
    if (geteuid() == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    }
}

}  // namespace

TEST_F(ReplaceTest, FailuresLeaveTheOldOutputAndNoTemporaryFile) {
    struct FailureCase {
        const char* name;
        const char* output;
        std::function<void()> setUp;    // in this process, before the run
        std::function<void()> inChild;  // in the child, before buildMenu
        BuildStatus status;
        int error;
        const char* reason;
        const char* folder;  // where no temporary file may remain
    };
    const std::string big = std::string(200000, 'b') +
                            "\x02"
                            "5\x02#";
    const FailureCase cases[] = {
        {"output is a folder", "Menu.c", [] { mkdir("Menu.c", 0755); }, [] {},
         BuildStatus::kOutputNotWritten, EISDIR, "is a folder", "."},
        {"output folder missing", "nowhere/Menu.c", [] {}, [] {}, BuildStatus::kOutputNotWritten,
         ENOENT, "not found", "."},
        {"read-only folder", "ro/Menu.c",
         [] {
             mkdir("ro", 0755);
             WriteFile("ro/Menu.c", "old");
             chmod("ro", 0555);
         },
         DropPrivilege, BuildStatus::kOutputNotWritten, EACCES, "permission denied", "ro"},
        // The signal of the limit is left as a shell leaves it: ending the
        // process, unless the run ignores it.
        {"file-size limit 1 byte", "Menu.c", BigTemplate(big), FileSizeLimit(1),
         BuildStatus::kOutputNotWritten, EFBIG, "file too large", "."},
        {"file-size limit 4 KiB", "Menu.c", BigTemplate(big), FileSizeLimit(4096),
         BuildStatus::kOutputNotWritten, EFBIG, "file too large", "."},
        {"file-size limit 150 KB", "Menu.c", BigTemplate(big), FileSizeLimit(150000),
         BuildStatus::kOutputNotWritten, EFBIG, "file too large", "."},
        {"template is a folder", "Menu.c",
         [] {
             std::filesystem::remove("t.scr");
             mkdir("t.scr", 0755);
             WriteFile("Menu.c", "old");
         },
         [] {}, BuildStatus::kTemplateMissing, EISDIR, "is a folder", "."},
        {"template unreadable", "Menu.c",
         [] {
             WriteFile("Menu.c", "old");
             chmod("t.scr", 0);
         },
         DropPrivilege, BuildStatus::kTemplateMissing, EACCES, "permission denied", "."},
    };
    // The dropped-privilege child must reach the template and the folders.
    chmod(folder_.path().c_str(), 0755);
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(support::Case(c.name));
        std::filesystem::permissions(".", std::filesystem::perms::all);
        for (const auto& entry : std::filesystem::directory_iterator(".")) {
            std::filesystem::permissions(entry.path(), std::filesystem::perms::all);
            std::filesystem::remove_all(entry.path());
        }
        WriteFile("t.scr", kTemplate);
        chmod("t.scr", 0644);
        c.setUp();
        const bool hadOld = Exists(c.output) && std::filesystem::is_regular_file(c.output);
        const std::string before = hadOld ? ReadFile(c.output) : "";
        const std::string listingBefore = Listing();

        const BuildOutcome outcome = InChild("t.scr", c.output, c.inChild);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.error, c.error) << std::strerror(outcome.error);
        EXPECT_STREQ(buildReason(outcome), c.reason);

        if (hadOld) {
            EXPECT_EQ(ReadFile(c.output), before) << "the old output changed";
        }
        EXPECT_FALSE(Exists(std::string(c.output) + ".bak"));
        EXPECT_EQ(Listing(), listingBefore);
        EXPECT_EQ(generator_test::Temporaries(c.folder), "") << "temporary files left behind";
    }
}

TEST_F(ReplaceTest, AChangedOutputKeepsOneBackup) {
    WriteFile("t.scr", kTemplate);
    struct Step {
        const char* title;
        const char* output;  // Menu.c afterwards
        const char* backup;  // Menu.c.bak afterwards, nullptr: none
    };
    const Step steps[] = {
        {"one", "title one\r\n", nullptr},              // a new file: nothing to keep
        {"one", "title one\r\n", nullptr},              // the same content: no backup
        {"two", "title two\r\n", "title one\r\n"},      // changed: the old kept
        {"three", "title three\r\n", "title two\r\n"},  // one level only
        {"three", "title three\r\n", "title two\r\n"},  // unchanged: backup kept
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(support::Case().With("title", s.title));
        std::snprintf(ScrItem.title, sizeof ScrItem.title, "%s", s.title);
        const BuildOutcome outcome = buildMenu("t.scr", "Menu.c", Language::C);
        ASSERT_EQ(outcome.status, BuildStatus::kWritten) << buildReason(outcome);
        EXPECT_EQ(ReadFile("Menu.c"), s.output);
        if (s.backup == nullptr) {
            EXPECT_FALSE(Exists("Menu.c.bak"));
        } else {
            EXPECT_EQ(ReadFile("Menu.c.bak"), s.backup);
        }
        EXPECT_EQ(Listing(), s.backup ? "Menu.c Menu.c.bak t.scr" : "Menu.c t.scr");
    }
}

TEST_F(ReplaceTest, FileModesFollowTheOldFileOrTheUmask) {
    WriteFile("t.scr", kTemplate);
    const mode_t mask = umask(027);
    ASSERT_EQ(buildMenu("t.scr", "new.c", Language::C).status, BuildStatus::kWritten);
    WriteFile("old.c", "old");
    chmod("old.c", 0604);
    ASSERT_EQ(buildMenu("t.scr", "old.c", Language::C).status, BuildStatus::kWritten);
    umask(mask);
    struct stat fresh, kept;
    ASSERT_EQ(stat("new.c", &fresh), 0);
    ASSERT_EQ(stat("old.c", &kept), 0);
    EXPECT_EQ(fresh.st_mode & 07777, 0640u);
    EXPECT_EQ(kept.st_mode & 07777, 0604u);
}

namespace {

// Bytes this process has read so far through read() and pread(), from
// /proc/self/io; -1 where that cannot be had.
long long BytesRead() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return -1;
}

}  // namespace

TEST_F(ReplaceTest, AFullDiskStopsTheRunAndKeepsBothOldFiles) {
    // The template is a sparse gigabyte of text with no end directive: a run
    // that read on after its output failed would read all of it.
    struct FullCase {
        const char* name;
        // In the child: makes the folder "disk" a place that fills after
        // about 64 KiB; returns why it cannot, or "".
        std::function<std::string()> limit;
        const char* reason;
    };
    const FullCase cases[] = {
        {"a 64 KiB tmpfs",
         [] {
             if (unshare(CLONE_NEWNS) != 0) return std::string("no mount namespace (not root?)");
             if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                 mount("tmpfs", "disk", "tmpfs", 0, "size=64k") != 0)
                 return std::string("tmpfs not mounted: ") + std::strerror(errno);
             return std::string();
         },
         "disk full"},
        {"a 64 KiB file-size limit",
         [] {
             std::signal(SIGXFSZ, SIG_IGN);
             const rlimit limit = {65536, 65536};
             return setrlimit(RLIMIT_FSIZE, &limit) == 0 ? std::string() : "no file-size limit";
         },
         "file too large"},
    };
    const std::string oldOutput(8000, 'o'), oldBackup(8000, 'k');
    std::string skipped;  // the cases that could not run, with why
    size_t index = 0;
    for (const FullCase& c : cases) {
        SCOPED_TRACE(support::Case(c.name));
        EnterCaseFolder(index++);
        { std::ofstream big("big.scr", std::ios::binary); }
        ASSERT_EQ(truncate("big.scr", 1ll << 30), 0);
        mkdir("disk", 0755);
        const std::string report = generator_test::InChild([&] {
            const std::string cannot = c.limit();
            if (!cannot.empty()) return "skip: " + cannot;
            if (chdir("disk") != 0) return std::string("no folder disk");
            WriteFile("Menu.c", oldOutput);
            WriteFile("Menu.c.bak", oldBackup);
            const long long before = BytesRead();
            const auto start = std::chrono::steady_clock::now();
            const BuildOutcome outcome = buildMenu("../big.scr", "Menu.c", Language::C);
            const auto took = std::chrono::steady_clock::now() - start;
            const long long read = BytesRead() - before;
            std::printf("%s: the run ended after %.1f ms, having read %lld bytes\n", c.name,
                        std::chrono::duration<double, std::milli>(took).count(), read);
            std::string found;
            if (outcome.status != BuildStatus::kOutputNotWritten ||
                outcome.file != FailedFile::kOutput)
                found += "not reported as Menu.c not written; ";
            if (std::string(buildReason(outcome)) != c.reason)
                found += std::string("reason ") + buildReason(outcome) + "; ";
            // A block or two past the failing write, never the gigabyte.
            if (before >= 0 && read > (1 << 20)) found += "read on after the failure; ";
            if (ReadFile("Menu.c") != oldOutput) found += "Menu.c changed; ";
            if (ReadFile("Menu.c.bak") != oldBackup) found += "Menu.c.bak changed; ";
            if (Listing() != "Menu.c Menu.c.bak") found += "files left: " + Listing();
            return found;
        });
        if (report.rfind("skip: ", 0) == 0) {
            skipped += std::string(c.name) + " (" + report.substr(6) + "); ";
        } else {
            EXPECT_EQ(report, "");
        }
        LeaveCaseFolder();
    }
    // Shown as skipped, not passed, when a case could not run here.
    if (!skipped.empty()) GTEST_SKIP() << "cases that cannot run here: " << skipped;
}

namespace {

// Every name under the current folder with what it is: a link's target, a
// file's bytes, a folder's mark; to compare a folder before and after.
std::string FolderState() {
    std::string state;
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator("."))
        names.insert(entry.path().string());
    for (const std::string& name : names) {
        const auto status = std::filesystem::symlink_status(name);
        if (std::filesystem::is_symlink(status)) {
            state += name + " -> " + std::filesystem::read_symlink(name).string() + "\n";
        } else if (std::filesystem::is_directory(status)) {
            state += name + "/\n";
        } else if (!std::filesystem::is_regular_file(status)) {
            state += name + " (not a file)\n";
        } else {
            state += name + ": " + generator_test::Visible(ReadFile(name)) + "\n";
        }
    }
    return state;
}

}  // namespace

// A symbolic link in the place of the output or of its backup is never
// written through or replaced: the run says so and every file, the link's
// target included, stays byte for byte as it was. A template may be a link.
TEST_F(ReplaceTest, LinksAreLeftAsTheyAre) {
    struct LinkCase {
        const char* name;
        std::function<void()> prepare;  // beside t.scr, in a fresh folder
        BuildStatus status;
        int error;
        FailedFile file;
        const char* reason;
    };
    const auto refused = BuildStatus::kOutputNotWritten;
    const LinkCase cases[] = {
        {"Menu.c a link to its own backup",
         [] {
             WriteFile("Menu.c.bak", "keep\r\n");
             symlink("Menu.c.bak", "Menu.c");
         },
         refused, kIsALink, FailedFile::kOutput, "is a link"},
        {"Menu.c a link to a file elsewhere",
         [] {
             mkdir("elsewhere", 0755);
             WriteFile("elsewhere/menu.c", "old\r\n");
             symlink("elsewhere/menu.c", "Menu.c");
         },
         refused, kIsALink, FailedFile::kOutput, "is a link"},
        {"Menu.c a link to nowhere", [] { symlink("nowhere.c", "Menu.c"); }, refused, kIsALink,
         FailedFile::kOutput, "is a link"},
        {"Menu.c a link to itself", [] { symlink("Menu.c", "Menu.c"); }, refused, kIsALink,
         FailedFile::kOutput, "is a link"},
        {"Menu.c a link to a file that holds the new content",
         [] {
             mkdir("elsewhere", 0755);
             ASSERT_EQ(buildMenu("t.scr", "elsewhere/menu.c", Language::C).status,
                       BuildStatus::kWritten);
             symlink("elsewhere/menu.c", "Menu.c");
         },
         BuildStatus::kWritten, 0, FailedFile::kNone, "written"},
        {"Menu.c.bak a link to a file elsewhere",
         [] {
             WriteFile("Menu.c", "old\r\n");
             mkdir("elsewhere", 0755);
             WriteFile("elsewhere/keep", "keep\r\n");
             symlink("elsewhere/keep", "Menu.c.bak");
         },
         refused, kIsALink, FailedFile::kBackup, "is a link"},
        {"Menu.c.bak a link to nowhere",
         [] {
             WriteFile("Menu.c", "old\r\n");
             symlink("nowhere", "Menu.c.bak");
         },
         refused, kIsALink, FailedFile::kBackup, "is a link"},
        {"t.scr a link loop",
         [] {
             std::filesystem::remove("t.scr");
             symlink("t.scr", "t.scr");
             WriteFile("Menu.c", "old\r\n");
         },
         BuildStatus::kTemplateMissing, ELOOP, FailedFile::kTemplate, "a link loop"},
    };
    size_t index = 0;
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(support::Case(c.name));
        EnterCaseFolder(index++);
        WriteFile("t.scr", kTemplate);
        c.prepare();
        const std::string before = FolderState();
        const BuildOutcome outcome = buildMenu("t.scr", "Menu.c", Language::C);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_EQ(outcome.file, c.file);
        EXPECT_STREQ(buildReason(outcome), c.reason);
        EXPECT_EQ(FolderState(), before);
        LeaveCaseFolder();
    }
}

namespace {

// The folder that RemoveTheFolder removes, with all it holds, at the next
// directive, as another program might while the run works.
std::filesystem::path g_doomed;
void RemoveTheFolder(BuildProgress event) {
    if (event != BuildProgress::kDirective || g_doomed.empty()) return;
    std::filesystem::remove_all(g_doomed);
    g_doomed.clear();
}

}  // namespace

// The current folder removed under a run is named as such, not as a
// missing file.
TEST_F(ReplaceTest, AFolderRemovedUnderTheRunIsSaidToBeGone) {
    struct GoneCase {
        const char* name;
        bool duringTheRun;  // removed at the first directive, else before the run
        FailedFile file;
        const char* line;  // the pop-up's first line
    };
    const GoneCase cases[] = {
        {"removed during the expansion", true, FailedFile::kOutput, "Menu.pas: the folder is gone"},
        {"removed before the run", false, FailedFile::kTemplate, "pasMenu.scr: folder is gone"},
    };
    size_t index = 0;
    for (const GoneCase& c : cases) {
        SCOPED_TRACE(support::Case(c.name));
        EnterCaseFolder(index++);
        WriteFile("pasMenu.scr", kTemplate);
        WriteFile("Menu.pas", "old\r\n");
        if (c.duringTheRun) {
            g_doomed = std::filesystem::current_path();
            buildProgress = RemoveTheFolder;
        } else {
            std::filesystem::remove_all(std::filesystem::current_path());
        }
        const BuildOutcome outcome = buildMenu("pasMenu.scr", "Menu.pas", Language::Pascal);
        buildProgress = nullptr;
        EXPECT_EQ(outcome.error, kFolderGone);
        EXPECT_EQ(outcome.file, c.file);
        const char* name = c.file == FailedFile::kTemplate ? "pasMenu.scr" : "Menu.pas";
        EXPECT_EQ(std::string(name) + ": " + buildReason(outcome), c.line);
        LeaveCaseFolder();
    }
}

namespace {

// The run's side of the stop: the program's stop signals set a flag (no
// SA_RESTART), a stop asked without a signal (as the window's close
// request is) makes the file kStopFile, and the progress hook ends the run
// when told that the read waits with either there, as the window does.
constexpr char kStopFile[] = "stop-asked";
volatile sig_atomic_t g_stopAsked = 0;
void AskStop(int) {
    g_stopAsked = 1;
}
void StopWhenAsked(BuildProgress event) {
    if (event == BuildProgress::kInterrupted && (g_stopAsked || access(kStopFile, F_OK) == 0))
        exit(0);
}

}  // namespace

// A template whose read waits for ever (a file on a hung mount, here one
// this test serves and never answers) is stopped by a stop signal, or by a
// stop asked without one (signal 0): the run ends without reading again
// and leaves the old output and no temporary. The stop is asked once the
// run waits in its read, and the read is answered only once the kernel
// has passed on the signal or the run's end.
TEST_F(ReplaceTest, AStopEndsAReadThatWaits) {
    struct StopCase {
        const char* name;
        int signal;
    };
    const StopCase cases[] = {
        {"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}, {"no signal", 0}};
    std::string skipped;
    size_t index = 0;
    for (const StopCase& c : cases) {
        SCOPED_TRACE(support::Case(c.name));
        EnterCaseFolder(index++);
        WriteFile("Menu.c", "old");
        mkdir("hung", 0755);
        const std::string report = generator_test::InChild([&c] {
            hung_mount::Mount hung;
            if (const std::string cannot = hung.StartPrivately("hung"); !cannot.empty())
                return "skip: " + cannot;
            std::fflush(nullptr);
            const pid_t run = fork();
            if (run == 0) {
                close(hung.device());
                struct sigaction action = {};
                action.sa_handler = AskStop;
                sigemptyset(&action.sa_mask);
                if (c.signal != 0) sigaction(c.signal, &action, nullptr);
                buildProgress = StopWhenAsked;
                const BuildOutcome outcome = buildMenu("hung/t.scr", "Menu.c", Language::C);
                std::printf("the run returned: %s\n", buildReason(outcome));
                std::fflush(nullptr);
                _exit(3);
            }
            std::string found;
            const hung_mount::Request read = hung.Next(run);
            if (read.opcode != FUSE_READ) {
                found += "the run never read the template; ";
            } else {
                if (c.signal != 0) {
                    kill(run, c.signal);
                } else {
                    close(open(kStopFile, O_WRONLY | O_CREAT, 0644));
                }
                const hung_mount::Request interrupt = hung.Next(run);
                if (interrupt.opcode != FUSE_INTERRUPT || interrupt.interrupted != read.unique)
                    found += "the read was not interrupted; ";
                hung.Answer(read, EINTR);
                // Read again: the stop was not acted on. A flush: the run
                // closes the template as it ends.
                const hung_mount::Request next = hung.Next(run);
                if (next.opcode == FUSE_READ) found += "the template read again after the stop; ";
            }
            hung.Abort();
            int status = 0;
            waitpid(run, &status, 0);
            unlink(kStopFile);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                found += "the run did not stop (status " + std::to_string(status) + "); ";
            return found;
        });
        if (report.rfind("skip: ", 0) == 0) {
            skipped += std::string(c.name) + " (" + report.substr(6) + "); ";
        } else {
            EXPECT_EQ(report, "");
            EXPECT_EQ(ReadFile("Menu.c"), "old");
            EXPECT_EQ(Listing(), "Menu.c hung");
        }
        LeaveCaseFolder();
    }
    if (!skipped.empty()) GTEST_SKIP() << "cases that cannot run here: " << skipped;
}

namespace {

// Sets or clears a flag (FS_APPEND_FL, FS_IMMUTABLE_FL) of a folder; false
// where the file system or the user cannot.
bool SetFolderFlag(const char* folder, int flag, bool on) {
    const int fd = open(folder, O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | flag : flags & ~flag;
    done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return done;
}
bool SetAppendOnly(const char* folder, bool on) {
    return SetFolderFlag(folder, FS_APPEND_FL, on);
}

// In a mount namespace of the child's own, `file` bind-mounted over `over`;
// "" or why it cannot.
std::string BindOver(const char* file, const char* over) {
    if (unshare(CLONE_NEWNS) != 0) return "no mount namespace (not root?)";
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount(file, over, nullptr, MS_BIND, nullptr) != 0)
        return std::string("no bind mount: ") + std::strerror(errno);
    return "";
}

}  // namespace

// A folder that cannot take the output is found out and named before
// anything is made there, and a name the system will not replace (a mount
// point) is said to be one; the old files stay and nothing is left behind.
TEST_F(ReplaceTest, FoldersAndNamesThatCannotBeReplacedAreSaidSo) {
    struct FolderCase {
        const char* name;
        std::function<std::string()> prepare;  // in the child, in folder "d"; "" or why it cannot
        bool dropPrivilege;
        FailedFile file;
        const char* line;  // the pop-up's first line
    };
    const FolderCase cases[] = {
        {"an append-only folder",
         [] { return SetAppendOnly(".", true) ? std::string() : "no append-only flag here"; },
         false, FailedFile::kOutput, "Menu.c: append-only folder"},
        // Instances that cannot lock the folder break each other's backups.
        {"a folder with write and search only", [] { return std::string(); }, true,
         FailedFile::kOutput, "Menu.c: can't lock folder"},
        {"Menu.c a mount point", [] { return BindOver("other", "Menu.c"); }, false,
         FailedFile::kOutput, "Menu.c: is a mount point"},
        {"Menu.c.bak a mount point", [] { return BindOver("other", "Menu.c.bak"); }, false,
         FailedFile::kBackup, "Menu.c.bak: is a mount point"},
    };
    chmod(folder_.path().c_str(), 0755);
    std::string skipped;
    size_t index = 0;
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(support::Case(c.name));
        EnterCaseFolder(index++);
        chmod(".", 0755);
        WriteFile("t.scr", kTemplate);
        mkdir("d", c.dropPrivilege ? 0733 : 0755);
        WriteFile("d/Menu.c", "old");
        WriteFile("d/Menu.c.bak", "older");
        WriteFile("d/other", "other");
        const std::string report = generator_test::InChild([&c] {
            if (chdir("d") != 0) return std::string("no folder d");
            const std::string cannot = c.prepare();
            if (!cannot.empty()) return "skip: " + cannot;
            if (c.dropPrivilege) DropPrivilege();
            const BuildOutcome outcome = buildMenu("../t.scr", "Menu.c", Language::C);
            const char* name = c.file == FailedFile::kBackup ? "Menu.c.bak" : "Menu.c";
            std::string found;
            if (outcome.status != BuildStatus::kOutputNotWritten) found += "written; ";
            if (std::string(name) + ": " + buildReason(outcome) != c.line)
                found += std::string("said ") + name + ": " + buildReason(outcome) + "; ";
            return found;
        });
        if (report.rfind("skip: ", 0) == 0) {
            skipped += std::string(c.name) + " (" + report.substr(6) + "); ";
        } else {
            // Looked at from here: outside the child's mounts, as root.
            EXPECT_EQ(report, "");
            EXPECT_EQ(ReadFile("d/Menu.c"), "old");
            EXPECT_EQ(ReadFile("d/Menu.c.bak"), "older");
            EXPECT_EQ(Listing("d"), "Menu.c Menu.c.bak other");
        }
        SetAppendOnly("d", false);
        LeaveCaseFolder();
    }
    if (!skipped.empty()) GTEST_SKIP() << "cases that cannot run here: " << skipped;
}

namespace {

// What happens to t.scr at the run's first directive, as another program
// might do to it while a long run reads.
std::function<void()> g_templateChange;
void ChangeTheTemplate(BuildProgress event) {
    if (event != BuildProgress::kDirective || !g_templateChange) return;
    g_templateChange();
    g_templateChange = nullptr;
}

}  // namespace

// A template that is cut short, grows or is written while it is read gives
// no output: what was read is no one version of it. One moved or removed
// meanwhile is still read whole and gives its output.
TEST_F(ReplaceTest, ATemplateChangedWhileReadIsReported) {
    struct ChangeCase {
        const char* name;
        std::function<void()> change;
        bool written;
    };
    const ChangeCase cases[] = {
        {"cut short", [] { ASSERT_EQ(truncate("t.scr", 100000), 0); }, false},
        {"grown",
         [] {
             std::ofstream more("t.scr", std::ios::binary | std::ios::app);
             more << "more";
         },
         false},
        {"written over, the same size",
         [] {
             std::fstream over("t.scr", std::ios::binary | std::ios::in | std::ios::out);
             over.seekp(250000);
             over << "X";
         },
         false},
        {"renamed", [] { ASSERT_EQ(rename("t.scr", "u.scr"), 0); }, true},
        {"removed", [] { ASSERT_EQ(unlink("t.scr"), 0); }, true},
    };
    // The first directive in the first block, the end directive far past
    // it; the old time makes any write show, however coarse the clock.
    const std::string bytes =
        "A\x02"
        "5" +
        std::string(300000, 'b') + "\x02#";
    size_t index = 0;
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(support::Case(c.name));
        EnterCaseFolder(index++);
        WriteFile("t.scr", bytes);
        const timespec hourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, "t.scr", hourAgo, 0), 0);
        WriteFile("Menu.c", "old");
        g_templateChange = c.change;
        buildProgress = ChangeTheTemplate;
        const BuildOutcome outcome = buildMenu("t.scr", "Menu.c", Language::C);
        buildProgress = nullptr;
        if (c.written) {
            EXPECT_EQ(outcome.status, BuildStatus::kWritten) << buildReason(outcome);
            EXPECT_EQ(ReadFile("Menu.c").size(), 300000u + 19u);
        } else {
            EXPECT_EQ(outcome.status, BuildStatus::kTemplateMissing);
            EXPECT_EQ(outcome.file, FailedFile::kTemplate);
            EXPECT_EQ(std::string("t.scr: ") + buildReason(outcome), "t.scr: changed meanwhile");
            EXPECT_TRUE(ReadFile("Menu.c") == "old") << "Menu.c changed";
            EXPECT_FALSE(Exists("Menu.c.bak"));
        }
        LeaveCaseFolder();
    }
}

namespace {

// What another program does to the folder at one step of placing the
// output (buildFault's step names): "" when done, else why it cannot here.
struct StepChange {
    const char* step = nullptr;
    std::function<std::string()> change;
    bool named = false;  // named temporaries from the start
    bool done = false;
    std::string cannot;  // why the change could not be made here
};
StepChange g_stepChange;
int ChangeAtStep(const char* step) {
    if (std::strcmp(step, "unnamed temporary") == 0) return g_stepChange.named ? 1 : 0;
    if (g_stepChange.done || std::strcmp(step, g_stepChange.step) != 0) return 0;
    g_stepChange.done = true;
    g_stepChange.cannot = g_stepChange.change();
    return g_stepChange.cannot.empty() ? 0 : ECANCELED;
}

// Puts a folder holding the user's notes in the place of `name`.
std::string MakeFolder(const char* name) {
    std::filesystem::remove(name);
    mkdir(name, 0755);
    WriteFile(std::string(name) + "/notes", "mine");
    return "";
}
std::string MakeLink(const char* name) {
    std::filesystem::remove(name);
    return symlink("../precious.txt", name) == 0 ? "" : std::strerror(errno);
}
std::string MakeFifo(const char* name) {
    std::filesystem::remove(name);
    return mkfifo(name, 0644) == 0 ? "" : std::strerror(errno);
}
std::string Flag(int flag) {
    return SetFolderFlag(".", flag, true) ? "" : "no such folder flag here";
}

// FolderState with the six letters of every temporary name as "??????",
// the lines of temporaries (in the order of their random names) sorted.
std::string Normalized(std::string state) {
    for (size_t at = 0; (at = state.find(".tmp", at)) != std::string::npos; at += 4)
        if (at + 10 <= state.size()) state.replace(at + 4, 6, "??????");
    std::vector<std::string> lines;
    for (size_t from = 0, end; (end = state.find('\n', from)) != std::string::npos; from = end + 1)
        lines.push_back(state.substr(from, end - from + 1));
    auto temporary = [](const std::string& line) {
        return line.find(".tmp??????") != std::string::npos;
    };
    for (auto run = lines.begin(); run != lines.end();) {
        auto end = std::find_if_not(run, lines.end(), temporary);
        std::sort(run, end);
        run = end == lines.end() ? end : end + 1;
    }
    std::string sorted;
    for (const std::string& line : lines) sorted += line;
    return sorted;
}

}  // namespace

// The run moves and removes only what it made or checked. What an exchange
// swaps out is checked to be the file the run looked at; anything another
// program put in its place (a folder, a link, a FIFO) is put back and named
// as that file's failure, never renamed to a temporary name or removed.
// A folder that will not let an exchange be undone leaves the pop-up saying
// which file holds what, and nothing behind that could be removed.
TEST_F(ReplaceTest, WhatAnExchangeSwapsOutIsCheckedAndPutBack) {
    // Menu.c: a file, a file also named mine.c (so its backup is copied), none.
    enum class OldOutput { kFile, kAlsoMine, kNone };
    struct SwapCase {
        const char* name;
        bool hadBackup;    // Menu.c.bak ("older") there before the run
        OldOutput output;  // Menu.c ("old") before the run
        const char* step;  // when the change comes
        std::function<std::string()> change;
        BuildStatus status;
        const char* first;  // the pop-up's lines
        const char* second;
        const char* after;  // FolderState of the run's folder afterwards, normalized
        // The same with named temporaries, where it differs: the new
        // output's is named from the start, and a folder may refuse its
        // removal too.
        const char* afterNamed;
    };
    const char* const kNewOutputLeft = "./Menu.c.tmp??????: title A Skeleton Program\\x0d\\x0a\n";
    const auto refused = BuildStatus::kOutputNotWritten;
    const std::string immutableNamed =
        std::string("./Menu.c: old\n./Menu.c.bak: old\n./Menu.c.tmp??????: older\n") +
        kNewOutputLeft;
    const std::string appendOnlyNamed =
        std::string("./Menu.c: old\n./Menu.c.bak: older\n./Menu.c.tmp??????: old\n") +
        kNewOutputLeft;
    const SwapCase cases[] = {
        {"Menu.c.bak made a folder holding notes", true, OldOutput::kFile, "place backup",
         [] { return MakeFolder("Menu.c.bak"); }, refused, "Menu.c.bak: is a folder",
         "Menu.c not written", "./Menu.c: old\n./Menu.c.bak/\n./Menu.c.bak/notes: mine\n", nullptr},
        {"Menu.c.bak made a link", true, OldOutput::kFile, "place backup",
         [] { return MakeLink("Menu.c.bak"); }, refused, "Menu.c.bak: is a link",
         "Menu.c not written", "./Menu.c: old\n./Menu.c.bak -> ../precious.txt\n", nullptr},
        {"Menu.c.bak made a FIFO", true, OldOutput::kFile, "place backup",
         [] { return MakeFifo("Menu.c.bak"); }, refused, "Menu.c.bak: not a file",
         "Menu.c not written", "./Menu.c: old\n./Menu.c.bak (not a file)\n", nullptr},
        {"Menu.c.bak made a link where there was none", false, OldOutput::kFile, "place backup",
         [] { return MakeLink("Menu.c.bak"); }, refused, "Menu.c.bak: is a link",
         "Menu.c not written", "./Menu.c: old\n./Menu.c.bak -> ../precious.txt\n", nullptr},
        {"hard-linked Menu.c, Menu.c.bak made a folder while copied", true, OldOutput::kAlsoMine,
         "copy backup", [] { return MakeFolder("Menu.c.bak"); }, refused, "Menu.c.bak: is a folder",
         "Menu.c not written",
         "./Menu.c: old\n./Menu.c.bak/\n./Menu.c.bak/notes: mine\n./mine.c: old\n", nullptr},
        {"Menu.c made a link", true, OldOutput::kFile, "place output",
         [] { return MakeLink("Menu.c"); }, refused, "Menu.c: is a link", "Menu.c not written",
         "./Menu.c -> ../precious.txt\n./Menu.c.bak: older\n", nullptr},
        {"Menu.c made a link, no backup before", false, OldOutput::kFile, "place output",
         [] { return MakeLink("Menu.c"); }, refused, "Menu.c: is a link", "Menu.c not written",
         "./Menu.c -> ../precious.txt\n", nullptr},
        {"Menu.c made a link where there was none", true, OldOutput::kNone, "place output",
         [] { return MakeLink("Menu.c"); }, refused, "Menu.c: is a link", "Menu.c not written",
         "./Menu.c -> ../precious.txt\n./Menu.c.bak: older\n", nullptr},
        {"immutable folder when the output is placed", true, OldOutput::kFile, "place output",
         [] { return Flag(FS_IMMUTABLE_FL); }, BuildStatus::kOldOutputInBackup,
         "Menu.c: permission denied", "Menu.c.bak: the old Menu.c",
         "./Menu.c: old\n./Menu.c.bak: old\n./Menu.c.tmp??????: older\n", immutableNamed.c_str()},
        {"append-only folder when the backup is placed", true, OldOutput::kFile, "place backup",
         [] { return Flag(FS_APPEND_FL); }, refused, "Menu.c.bak: no permission",
         "Menu.c not written", "./Menu.c: old\n./Menu.c.bak: older\n./Menu.c.tmp??????: old\n",
         appendOnlyNamed.c_str()},
    };
    const Target kMenuC = {"t.scr", "Menu.c", "Menu.C", Language::C};
    std::string skipped;
    size_t index = 0;
    for (const bool named : {false, true})
        for (const SwapCase& c : cases) {
            SCOPED_TRACE(
                support::Case(c.name).With("at step", c.step).With("named temporaries", named));
            EnterCaseFolder(index++);
            WriteFile("t.scr", kTemplate);
            WriteFile("precious.txt", "precious");
            mkdir("d", 0755);
            std::filesystem::current_path("d");
            if (c.output != OldOutput::kNone)
                WriteFile(c.output == OldOutput::kAlsoMine ? "mine.c" : "Menu.c", "old");
            if (c.output == OldOutput::kAlsoMine) {
                ASSERT_EQ(link("mine.c", "Menu.c"), 0);
            }
            if (c.hadBackup) WriteFile("Menu.c.bak", "older");
            g_stepChange = {c.step, c.change, named, false, ""};
            buildFault = ChangeAtStep;
            const BuildOutcome outcome = buildMenu("../t.scr", "Menu.c", Language::C);
            buildFault = nullptr;
            SetFolderFlag(".", FS_IMMUTABLE_FL | FS_APPEND_FL, false);
            if (!g_stepChange.cannot.empty()) {
                if (!named) skipped += std::string(c.name) + " (" + g_stepChange.cannot + "); ";
            } else {
                EXPECT_TRUE(g_stepChange.done) << "the step was never reached";
                const FailureText lines = FailureLines(kMenuC, outcome);
                EXPECT_EQ(outcome.status, c.status);
                EXPECT_EQ(lines.first, std::string(c.first));
                EXPECT_EQ(lines.second, std::string(c.second));
                EXPECT_EQ(Normalized(FolderState()),
                          named && c.afterNamed ? c.afterNamed : c.after);
                EXPECT_EQ(ReadFile("../precious.txt"), "precious");
            }
            LeaveCaseFolder();
        }
    if (!skipped.empty()) GTEST_SKIP() << "cases that cannot run here: " << skipped;
}
