// The old output and its backup survive a failure at every step of storing
// the new output, and an exit() at any of them; temporaries never stay
// behind. Failures are injected through buildFault, each step refused with
// the errno a system would give; every case runs with unnamed temporaries
// (where the system has them) and with named ones.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "buildmenu.h"
#include "case.h"
#include "generator_test.h"
#include "scritem.h"

using generator_test::Exists;
using generator_test::InChild;
using generator_test::Listing;
using generator_test::ReadFile;
using generator_test::WriteFile;

using BackupTest = GeneratorTest;

namespace {

const std::string kTemplate =
    "title \x02"
    "5\n\x02#";
const std::string kNewOutput = "title A Skeleton Program\r\n";
const std::string kOldOutput = "the old output\r\n";
const std::string kOldBackup = "the old backup\r\n";

struct StepFault {
    const char* step;
    int error;
};

// What buildFault answers in the current case.
struct Injection {
    bool named = false;             // named temporaries from the start
    std::vector<StepFault> faults;  // steps refused, with their errno
    const char* exitAt = nullptr;   // the step at which exit(0) is called
};
Injection g_injection;

int InjectedFault(const char* step) {
    if (std::strcmp(step, "unnamed temporary") == 0) return g_injection.named ? 1 : 0;
    if (g_injection.exitAt != nullptr && std::strcmp(step, g_injection.exitAt) == 0) exit(0);
    for (const StepFault& f : g_injection.faults)
        if (std::strcmp(step, f.step) == 0) return f.error;
    return 0;
}

enum class OldBackup { kNone, kFile, kFolder };

void MakeOldFiles(OldBackup backup) {
    WriteFile("t.scr", kTemplate);
    WriteFile("Menu.c", kOldOutput);
    if (backup == OldBackup::kFile) WriteFile("Menu.c.bak", kOldBackup);
    if (backup == OldBackup::kFolder) mkdir("Menu.c.bak", 0755);
}

// The old files as they were, and nothing else; "" when so.
std::string OldFilesKept(OldBackup backup) {
    std::string found;
    if (ReadFile("Menu.c") != kOldOutput) found += "Menu.c changed; ";
    if (backup == OldBackup::kFile && ReadFile("Menu.c.bak") != kOldBackup)
        found += "Menu.c.bak changed; ";
    if (backup == OldBackup::kFolder && !std::filesystem::is_directory("Menu.c.bak"))
        found += "the folder Menu.c.bak is gone; ";
    const std::string want =
        backup == OldBackup::kNone ? "Menu.c t.scr" : "Menu.c Menu.c.bak t.scr";
    if (Listing() != want) found += "files: " + Listing() + ", want: " + want;
    return found;
}

}  // namespace

TEST_F(BackupTest, EveryFailingStepLeavesBothOldFiles) {
    struct BackupCase {
        const char* name;
        OldBackup backup;
        std::vector<StepFault> faults;
        BuildStatus status;
        FailedFile file;
        const char* reason;
    };
    const BackupCase cases[] = {
        {"no fault", OldBackup::kFile, {}, BuildStatus::kWritten, FailedFile::kNone, "written"},
        {"link refused, the copy made",
         OldBackup::kFile,
         {{"link backup", EPERM}},
         BuildStatus::kWritten,
         FailedFile::kNone,
         "written"},
        {"link refused and the copy failing",
         OldBackup::kFile,
         {{"link backup", EPERM}, {"copy backup", ENOSPC}},
         BuildStatus::kOutputNotWritten,
         FailedFile::kBackup,
         "disk full"},
        {"link failing",
         OldBackup::kFile,
         {{"link backup", EIO}},
         BuildStatus::kOutputNotWritten,
         FailedFile::kBackup,
         "I/O error"},
        {"backup not placed",
         OldBackup::kFile,
         {{"place backup", EACCES}},
         BuildStatus::kOutputNotWritten,
         FailedFile::kBackup,
         "no permission"},
        {"output not placed after the backup",
         OldBackup::kFile,
         {{"place output", EPERM}},
         BuildStatus::kOutputNotWritten,
         FailedFile::kOutput,
         "permission denied"},
        {"copied backup, output not placed",
         OldBackup::kFile,
         {{"link backup", EPERM}, {"place output", EIO}},
         BuildStatus::kOutputNotWritten,
         FailedFile::kOutput,
         "I/O error"},
        {"no old backup, output not placed",
         OldBackup::kNone,
         {{"place output", EPERM}},
         BuildStatus::kOutputNotWritten,
         FailedFile::kOutput,
         "permission denied"},
        {"Menu.c.bak a folder",
         OldBackup::kFolder,
         {},
         BuildStatus::kOutputNotWritten,
         FailedFile::kBackup,
         "is a folder"},
    };
    buildFault = InjectedFault;
    size_t index = 0;
    for (bool named : {false, true}) {
        for (const BackupCase& c : cases) {
            SCOPED_TRACE(support::Case(c.name).With("named temporaries", named));
            g_injection = {named, c.faults, nullptr};
            EnterCaseFolder(index++);
            MakeOldFiles(c.backup);
            const BuildOutcome outcome = buildMenu("t.scr", "Menu.c", Language::C);
            EXPECT_EQ(outcome.status, c.status);
            EXPECT_EQ(outcome.file, c.file);
            EXPECT_STREQ(buildReason(outcome), c.reason);
            if (c.status == BuildStatus::kWritten) {
                EXPECT_EQ(ReadFile("Menu.c"), kNewOutput);
                EXPECT_EQ(ReadFile("Menu.c.bak"), kOldOutput);
                EXPECT_EQ(Listing(), "Menu.c Menu.c.bak t.scr");
            } else {
                EXPECT_EQ(OldFilesKept(c.backup), "");
            }
            LeaveCaseFolder();
        }
    }
    buildFault = nullptr;
}

namespace {

// Ends the run at the template's first directive, past its first 300 KB.
void ExitAtADirective(BuildProgress event) {
    if (event == BuildProgress::kDirective) exit(0);
}

}  // namespace

TEST_F(BackupTest, AnExitDuringTheRunLeavesTheOldFilesAndNoTemporary) {
    // exit() is what a close request or SIGTERM comes to; here it comes from
    // the fault seam at a step, or from the progress hook in the middle of
    // the expansion.
    struct ExitCase {
        const char* name;
        const char* exitAt;  // nullptr: during the expansion
        bool linkRefused;
    };
    const ExitCase cases[] = {
        {"during the expansion", nullptr, false},
        {"while the backup's copy is written", "copy backup", true},
        {"before the new backup is placed", "place backup", false},
        {"with the backups swapped, before the output is placed", "place output", false},
        {"with a copied backup placed, before the output is placed", "place output", true},
    };
    const std::string big = std::string(300000, 'b') +
                            "\x02"
                            "5 and more\x02#";
    size_t index = 0;
    for (bool named : {false, true}) {
        for (const ExitCase& c : cases) {
            SCOPED_TRACE(
                support::Case("exit " + std::string(c.name)).With("named temporaries", named));
            EnterCaseFolder(index++);
            MakeOldFiles(OldBackup::kFile);
            if (c.exitAt == nullptr) WriteFile("t.scr", big);
            const std::string report = InChild([&c, named] {
                g_injection = {named, {}, c.exitAt};
                if (c.linkRefused) g_injection.faults.push_back({"link backup", EPERM});
                buildFault = InjectedFault;
                if (c.exitAt == nullptr) buildProgress = ExitAtADirective;
                const BuildOutcome outcome = buildMenu("t.scr", "Menu.c", Language::C);
                return std::string("the run returned (") + buildReason(outcome) +
                       ") instead of exiting";
            });
            // An exit in the child reports nothing and ends with status 0.
            EXPECT_EQ(report, "");
            EXPECT_EQ(OldFilesKept(OldBackup::kFile), "");
            LeaveCaseFolder();
        }
    }
}

TEST_F(BackupTest, StaleTemporariesOfThePatternAreRemoved) {
    struct Leftover {
        const char* name;
        bool folder;
        bool old;  // not modified for an hour
        bool otherUser;
        bool removed;
    };
    const Leftover leftovers[] = {
        {"Menu.c.tmpAb3xZ9", false, true, false, true},
        {"Menu.c.tmpQ1w2E3", false, false, false, false},  // a run may be writing it
        {"Menu.c.tmpAB12", false, true, false, false},     // not the pattern
        {"Menu.c.tmp_b3xZ9", false, true, false, false},
        {"Menu.c.tmpAb3xZ9x", false, true, false, false},
        {"Menu.pas.tmpAb3xZ9", false, true, false, false},  // another output's
        {"Menu.c.tmpDIRab1", true, true, false, false},
        {"Menu.c.tmpOther1", false, true, true, false},
    };
    const bool root = geteuid() == 0;
    WriteFile("t.scr", kTemplate);
    for (const Leftover& l : leftovers) {
        if (l.otherUser && !root) continue;
        if (l.folder) {
            mkdir(l.name, 0755);
        } else {
            WriteFile(l.name, "left");
        }
        if (l.otherUser) {
            ASSERT_EQ(chown(l.name, 65534, 65534), 0);
        }
        if (l.old) {
            const timespec times[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
            ASSERT_EQ(utimensat(AT_FDCWD, l.name, times, 0), 0);
        }
    }
    ASSERT_EQ(buildMenu("t.scr", "Menu.c", Language::C).status, BuildStatus::kWritten);
    for (const Leftover& l : leftovers) {
        if (l.otherUser && !root) continue;
        EXPECT_EQ(Exists(l.name), !l.removed) << l.name;
    }
    // Shown as skipped, not passed, when a case could not run here.
    if (!root) GTEST_SKIP() << "not root: the case of another user's leftover cannot run";
}

namespace {

// What InjectedChange puts in the place of Menu.c when the run is about to
// make its backup, as another program might while a long run syncs.
std::function<void()> g_change;
int ChangeAtTheBackup(const char* step) {
    if (std::strcmp(step, "unnamed temporary") == 0) return g_injection.named ? 1 : 0;
    if (std::strcmp(step, "link backup") == 0 && g_change) {
        g_change();
        g_change = nullptr;
    }
    return 0;
}

}  // namespace

// Menu.c changed after the run looked at it: the file now in its place is
// the one named, and a Menu.c removed meanwhile leaves nothing to keep.
TEST_F(BackupTest, AnOutputChangedWhileStoredIsTheOneNamed) {
    struct ChangeCase {
        const char* name;
        std::function<void()> change;
        BuildStatus status;
        FailedFile file;
        const char* reason;
        const char* listing;  // the folder afterwards
    };
    const ChangeCase cases[] = {
        {"Menu.c removed", [] { unlink("Menu.c"); }, BuildStatus::kWritten, FailedFile::kNone,
         "written", "Menu.c Menu.c.bak t.scr"},
        {"Menu.c replaced by a folder",
         [] {
             unlink("Menu.c");
             mkdir("Menu.c", 0755);
         },
         BuildStatus::kOutputNotWritten, FailedFile::kOutput, "is a folder",
         "Menu.c Menu.c.bak t.scr"},
        {"Menu.c replaced by a FIFO",
         [] {
             unlink("Menu.c");
             mkfifo("Menu.c", 0644);
         },
         BuildStatus::kOutputNotWritten, FailedFile::kOutput, "not a file",
         "Menu.c Menu.c.bak t.scr"},
        {"Menu.c replaced by a symbolic link",
         [] {
             unlink("Menu.c");
             symlink("t.scr", "Menu.c");
         },
         BuildStatus::kOutputNotWritten, FailedFile::kOutput, "is a link",
         "Menu.c Menu.c.bak t.scr"},
    };
    buildFault = ChangeAtTheBackup;
    size_t index = 0;
    for (bool named : {false, true}) {
        for (const ChangeCase& c : cases) {
            SCOPED_TRACE(support::Case(c.name).With("named temporaries", named));
            g_injection = {named, {}, nullptr};
            g_change = c.change;
            EnterCaseFolder(index++);
            MakeOldFiles(OldBackup::kFile);
            const BuildOutcome outcome = buildMenu("t.scr", "Menu.c", Language::C);
            EXPECT_EQ(outcome.status, c.status);
            EXPECT_EQ(outcome.file, c.file);
            EXPECT_STREQ(buildReason(outcome), c.reason);
            EXPECT_EQ(ReadFile("Menu.c.bak"), kOldBackup) << "the old backup changed";
            if (c.status == BuildStatus::kWritten) {
                EXPECT_EQ(ReadFile("Menu.c"), kNewOutput);
            }
            EXPECT_EQ(Listing(), c.listing);
            LeaveCaseFolder();
        }
    }
    buildFault = nullptr;
}

// The backup is a file of its own: an output that is also another name of
// a file (a hard link to the user's mine.c) is copied, so that the next
// edit of mine.c leaves the backup as it is.
TEST_F(BackupTest, ABackupIsAFileOfItsOwn) {
    struct LinkCase {
        const char* name;
        bool linkedElsewhere;  // Menu.c is another name of mine.c
        bool linkRefused;      // the link step refused (a file system without links)
    };
    const LinkCase cases[] = {
        {"a plain Menu.c", false, false},
        {"Menu.c also named mine.c", true, false},
        {"Menu.c also named mine.c, links refused", true, true},
    };
    size_t index = 0;
    for (bool named : {false, true}) {
        for (const LinkCase& c : cases) {
            SCOPED_TRACE(support::Case(c.name).With("named temporaries", named));
            g_injection = {named, {}, nullptr};
            if (c.linkRefused) g_injection.faults.push_back({"link backup", EPERM});
            buildFault = InjectedFault;
            EnterCaseFolder(index++);
            WriteFile("t.scr", kTemplate);
            WriteFile("mine.c", kOldOutput);
            if (c.linkedElsewhere) {
                ASSERT_EQ(link("mine.c", "Menu.c"), 0);
            } else {
                WriteFile("Menu.c", kOldOutput);
            }
            const BuildOutcome outcome = buildMenu("t.scr", "Menu.c", Language::C);
            buildFault = nullptr;
            EXPECT_EQ(outcome.status, BuildStatus::kWritten) << buildReason(outcome);
            WriteFile("mine.c", "the user's next edit\r\n");
            EXPECT_EQ(ReadFile("Menu.c"), kNewOutput);
            EXPECT_EQ(ReadFile("Menu.c.bak"), kOldOutput);
            struct stat backup;
            ASSERT_EQ(stat("Menu.c.bak", &backup), 0);
            EXPECT_EQ(backup.st_nlink, 1u);
            EXPECT_EQ(Listing(), "Menu.c Menu.c.bak mine.c t.scr");
            LeaveCaseFolder();
        }
    }
}
