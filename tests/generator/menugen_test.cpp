// The generation run on the headless screen: pop-up, progress dots,
// " [ Done ]", error pop-ups and the completion line at their pixels, the
// files written, then one key and the wipe.
#include "menugen.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "buildmenu.h"
#include "case.h"
#include "completion.h"
#include "console.h"
#include "generator_test.h"
#include "graphics.h"
#include "headless.h"
#include "key_codes.h"
#include "picture.h"
#include "screen_test.h"
#include "targets.h"
#include "toolkit.h"

using generator_test::Exists;
using generator_test::WriteFile;

using MenuGeneratorTest = GeneratorTest;

namespace {

constexpr int kDesignColor = 1;  // stands for the design screen under the pop-up
using support::kDown;
using support::kEnter;
const Rect kWorkArea = {29, 45, 601, 434};

// A template of `directives` directives, the end directive last.
std::string TemplateOf(int directives) {
    std::string bytes;
    for (int i = 1; i < directives; ++i)
        bytes +=
            "line \x02"
            "5\n";
    return bytes + "\x02#";
}

// The x of `count` dots from x `from` on, each 8 pixels right of the one
// before, wrapping round as the 16-bit dotX does.
std::vector<int> DotsFrom(int from, int count) {
    std::vector<int> xs;
    for (int i = 0; i < count; ++i) xs.push_back(static_cast<int16_t>(from + 8 * i));
    return xs;
}

void PaintDesignScreen() {
    ClearScreen(kDesignColor);
}

// The table tests below name the shipped targets' files: a table of more
// rows (the check of a third language) keeps those two first. Any further
// target is left without its template, so it adds one error pop-up and
// nothing else.
bool ShippedRowsFirst() {
    return kTargetCount >= 2 && std::string(kTargets[0].templateName) == "cMenu.scr" &&
           std::string(kTargets[1].templateName) == "pasMenu.scr" &&
           std::string(kTargets[0].outputName) == "Menu.c" &&
           std::string(kTargets[1].outputName) == "Menu.pas";
}

// The generation pop-up and the error pop-up as their boxes alone draw
// them, and the inside of each, where their texts belong.
void DrawGenerationBox() {
    Win3D(170, 195, 285, 80, 8);
    Box3D(170, 195, 285, 80, 1);
    Box3D(172, 197, 281, 76, 0);
}
void DrawErrorBox() {
    Win3D(175, 195, 290, 50, 4);
    Box(175, 195, 290, 50, 15);
}
const Rect kGenerationInside = {173, 198, 452, 272};
const Rect kErrorInside = {176, 196, 464, 244};
// The error pop-up's sign, the Gothic "!" placed at (192, 192), rises three
// pixels above the frame as placed; it is no text of a message, and the
// area left of the lines' first column is its own.
const Rect kErrorSign = {190, 190, 212, 244};
// The dots and " [ Done ]" run on to the right past the pop-up: their row,
// from x 230 on, is theirs wherever it goes.
const Rect kDotsRow = {230, 230, kScreenWidth - 1, 238};

// A fresh machine for the next case of a table: the clock at 0, no keys,
// the progress row at its start and the design screen drawn.
void StartAfresh() {
    dot = 1;
    dotX = 230;
    closegraph();
    headless::reset();
    int driver = DETECT, mode;
    initgraph(&driver, &mode, "");
    PaintDesignScreen();
}

struct Popup {
    std::string first, second;
};

struct RunCase {
    const char* name;
    std::function<void()> prepare;  // makes the case's files in its own folder
    bool typedAhead;                // keys waiting from before the run, to be dropped
    std::vector<int> dots;          // x of every dot on row 230
    int doneX;
    std::vector<Popup> popups;
    const char* message;
    const char* listing;  // the folder afterwards
};

// Prepares cMenu.scr and pasMenu.scr with that many directives (-1: none).
std::function<void()> Templates(int c, int pascal) {
    return [c, pascal] {
        if (c >= 0) WriteFile("cMenu.scr", TemplateOf(c));
        if (pascal >= 0) WriteFile("pasMenu.scr", TemplateOf(pascal));
    };
}

// A cMenu.scr made by `make`, and a pasMenu.scr of five directives.
std::function<void()> HostileC(std::function<void()> make) {
    return [make] {
        make();
        WriteFile("pasMenu.scr", TemplateOf(5));
    };
}

void MakeSocket(const char* name) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", name);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);
}

// The screen the run must show at each wait, drawn from the coordinates
// and texts the run is defined by: during each error pop-up, then at the
// final key.
std::vector<headless::Picture> ExpectedPictures(const RunCase& c) {
    std::vector<headless::Picture> pictures;
    PaintDesignScreen();
    Win3D(170, 195, 285, 80, 8);
    Box3D(170, 195, 285, 80, 1);
    Box3D(172, 197, 281, 76, 0);
    Shadow("Generating Menu Soure code ", 200, 210, 15);
    for (int x : c.dots) Shadow(".", x, 230, 15);
    Shadow(" [ Done ]", c.doneX, 230, 15);
    for (const Popup& p : c.popups) {
        const uint32_t key = headless::now() + 1000;
        headless::press(kEnter, key);
        headless::watch(key - 500);
        ErrMsg(p.first.c_str(), p.second.c_str());
        pictures.push_back(headless::picture_at(key - 500));
    }
    Shadow(c.message, 200, 250, 15);
    // A template not found: the folder looked in, under the completion
    // line. The case folders' names are ASCII and longer than the line, so
    // it holds the end of the name after "...".
    bool notFound = false;
    for (const Popup& p : c.popups)
        notFound = notFound || p.first.find(": not found") != std::string::npos;
    if (notFound) {
        const std::string folder = std::filesystem::current_path().string();
        Shadow(("in ..." + folder.substr(folder.size() - 24)).c_str(), 200, 262, 15);
    }
    pictures.push_back(Snapshot());
    return pictures;
}

// The line that names the folder of a template not found, in folders of
// the names a user gives: its end kept within 30 characters, characters
// outside ASCII shown as "?".
TEST_F(MenuGeneratorTest, NamesTheFolderOfAMissingTemplate) {
    struct Row {
        const char* folder;  // made in the test's folder, no template in it
        const char* line;
    };
    const Row rows[] = {
        {"a-folder-named-for-this-test", "in ...lder-named-for-this-test"},
        {"Mein Ordner M\xc3\xbcller \xc3\xbc \xce\xb1\xce\xb2\xce\xb3 "
         "\xe6\x97\xa5\xe6\x9c\xac",
         "in ...n Ordner M?ller ? ??? ??"},
    };
    const Rect line = {195, 260, 452, 272};  // the row under the completion line
    for (const Row& row : rows) {
        SCOPED_TRACE(support::Case(row.folder));
        std::filesystem::create_directory(std::filesystem::u8path(row.folder));
        std::filesystem::current_path(std::filesystem::u8path(row.folder));
        // A pop-up for each target, then the completion line, which the
        // picture is taken under.
        StartAfresh();
        const int messages = static_cast<int>(kTargetCount) + 1;
        for (int k = 1; k <= messages; ++k) headless::press(kEnter, 1000 * k);
        const uint32_t shown = 1000 * static_cast<uint32_t>(messages) - 500;
        headless::watch(shown);
        MenuGenerator();
        const headless::Picture seen = headless::picture_at(shown);
        StartAfresh();
        setfillstyle(SOLID_FILL, 8);
        bar(line.left, line.top, line.right, line.bottom);
        Shadow(row.line, 200, 262, 15);
        const headless::Picture want = Snapshot();
        EXPECT_EQ(std::strlen(row.line), 30u);
        for (int colour : {15, 0})
            EXPECT_EQ(PixelsOf(seen, line, colour), PixelsOf(want, line, colour))
                << "colour " << colour;
        LeaveCaseFolder();
    }
}

}  // namespace

TEST_F(MenuGeneratorTest, ShowsProgressOutcomesAndWipes) {
    const Popup cNotAFile = {"cMenu.scr: not a file", "Menu.c not written"};
    const Popup cNotFound = {"cMenu.scr: not found", "Menu.c not written"};
    const Popup pasNotFound = {"pasMenu.scr: not found", "Menu.pas not written"};
    const std::vector<int> fiveDots = {230, 238, 246};
    const char* pasWritten = "Menu.pas cMenu.scr pasMenu.scr";
    // 16500 and 7 directives: 8254 dots, which run past the right edge,
    // wrap round to the left of the screen and come back on it, touching
    // both edges (x -2 and 638), before " [ Done ]" past the edge again.
    const std::vector<int> lapDots = DotsFrom(230, 8254);
    const int lapDoneX = static_cast<int16_t>(230 + 8 * 8254);
    const RunCase cases[] = {
        {"both templates, seven directives each",
         Templates(7, 7),
         false,
         {230, 238, 246, 254, 262, 270, 278},
         286,
         {},
         "Menu.C & Menu.PAS generated !",
         "Menu.c Menu.pas cMenu.scr pasMenu.scr"},
        {"both templates, keys typed during the run",
         Templates(7, 7),
         true,
         {230, 238, 246, 254, 262, 270, 278},
         286,
         {},
         "Menu.C & Menu.PAS generated !",
         "Menu.c Menu.pas cMenu.scr pasMenu.scr"},
        {"dots run off the screen and round again",
         Templates(16500, 7),
         false,
         lapDots,
         lapDoneX,
         {},
         "Menu.C & Menu.PAS generated !",
         "Menu.c Menu.pas cMenu.scr pasMenu.scr"},
        {"neither template",
         Templates(-1, -1),
         false,
         {},
         230,
         {cNotFound, pasNotFound},
         "No source generated !",
         ""},
        {"neither template, keys typed during the run",
         Templates(-1, -1),
         true,
         {},
         230,
         {cNotFound, pasNotFound},
         "No source generated !",
         ""},
        {"only pasMenu.scr",
         Templates(-1, 5),
         false,
         fiveDots,
         254,
         {cNotFound},
         "Menu.PAS generated !",
         "Menu.pas pasMenu.scr"},
        {"only cMenu.scr",
         Templates(3, -1),
         false,
         {230, 238},
         246,
         {pasNotFound},
         "Menu.C generated !",
         "Menu.c cMenu.scr"},
        {"Menu.pas is a folder",
         [] {
             Templates(3, 3)();
             mkdir("Menu.pas", 0755);
         },
         false,
         {230, 238, 246},
         254,
         {{"Menu.pas: is a folder", "Menu.pas not written"}},
         "Menu.C generated !",
         "Menu.c Menu.pas cMenu.scr pasMenu.scr"},
        {"Menu.c.bak is a folder",
         [] {
             Templates(3, 3)();
             WriteFile("Menu.c", "an older Menu.c");
             mkdir("Menu.c.bak", 0755);
         },
         false,
         {230, 238, 246},
         254,
         {{"Menu.c.bak: is a folder", "Menu.c not written"}},
         "Menu.PAS generated !",
         "Menu.c Menu.c.bak Menu.pas cMenu.scr pasMenu.scr"},
        // Templates that never end, or never open, are refused unread.
        {"cMenu.scr a link to /dev/zero",
         HostileC([] { symlink("/dev/zero", "cMenu.scr"); }),
         false,
         fiveDots,
         254,
         {cNotAFile},
         "Menu.PAS generated !",
         pasWritten},
        {"cMenu.scr a link to /dev/urandom",
         HostileC([] { symlink("/dev/urandom", "cMenu.scr"); }),
         false,
         fiveDots,
         254,
         {cNotAFile},
         "Menu.PAS generated !",
         pasWritten},
        {"cMenu.scr a FIFO with no writer",
         HostileC([] { mkfifo("cMenu.scr", 0644); }),
         false,
         fiveDots,
         254,
         {cNotAFile},
         "Menu.PAS generated !",
         pasWritten},
        {"cMenu.scr a socket",
         HostileC([] { MakeSocket("cMenu.scr"); }),
         false,
         fiveDots,
         254,
         {cNotAFile},
         "Menu.PAS generated !",
         pasWritten},
        {"cMenu.scr a folder",
         HostileC([] { mkdir("cMenu.scr", 0755); }),
         false,
         fiveDots,
         254,
         {{"cMenu.scr: is a folder", "Menu.c not written"}},
         "Menu.PAS generated !",
         pasWritten},
    };
    // Should a hostile template be read after all, the run fails here
    // instead of filling the disk or hanging the test.
    const auto oldXfsz = std::signal(SIGXFSZ, SIG_IGN);
    rlimit oldLimit;
    getrlimit(RLIMIT_FSIZE, &oldLimit);
    const rlimit limit = {16 << 20, oldLimit.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
    alarm(60);
    ASSERT_TRUE(ShippedRowsFirst());
    size_t index = 0;
    for (RunCase c : cases) {
        SCOPED_TRACE(support::Case(c.name));
        for (size_t t = 2; t < kTargetCount; ++t)
            c.popups.push_back({std::string(kTargets[t].templateName) + ": not found",
                                std::string(kTargets[t].outputName) + " not written"});
        EnterCaseFolder(index++);
        c.prepare();
        // One key per error pop-up, then the final one, a second apart; a
        // picture is taken half-way through each wait. Keys typed ahead
        // (one of them extended) wait from the start.
        StartAfresh();
        if (c.typedAhead) {
            headless::press(kEnter);
            headless::press(kDown);
            headless::press(kEnter);
        }
        const size_t waits = c.popups.size() + 1;
        for (size_t k = 1; k <= waits; ++k) {
            headless::press(kEnter, static_cast<int64_t>(1000 * k));
            headless::watch(static_cast<uint32_t>(1000 * k - 500));
        }
        MenuGenerator();
        const uint32_t end = headless::now();
        std::vector<headless::Picture> seen;
        for (size_t k = 1; k <= waits; ++k)
            seen.push_back(headless::picture_at(static_cast<uint32_t>(1000 * k - 500)));

        // The wipe: 195 lines down with 2 ms each, 195 up with 1 ms each.
        EXPECT_EQ(end - 1000 * waits, 585u);
        EXPECT_EQ(headless::keys_left(), 0);
        const int workPixels =
            (kWorkArea.right - kWorkArea.left + 1) * (kWorkArea.bottom - kWorkArea.top + 1);
        EXPECT_EQ(CountColor(kWorkArea, 0), workPixels);
        const headless::Picture wiped = Snapshot();
        EXPECT_EQ(generator_test::Listing(), c.listing);
        EXPECT_EQ(dotX, c.doneX);

        // Outside the work area the wipe leaves the screen as the final key
        // found it: the design screen, and any dots that ran past x 601.
        const std::vector<headless::Picture> expected = ExpectedPictures(c);
        EXPECT_EQ(DiffOutside(expected.back(), wiped, {kWorkArea}), "");
        ASSERT_EQ(seen.size(), expected.size());
        for (size_t k = 0; k < seen.size(); ++k) {
            SCOPED_TRACE(k + 1 < seen.size() ? "during error pop-up " + std::to_string(k + 1)
                                             : std::string("at the final key"));
            const std::string diff = DiffOutside(expected[k], seen[k]);
            EXPECT_EQ(diff, "");
            if (!diff.empty())
                picture::write_png(SavePicture("-seen" + std::to_string(k)), seen[k]);
        }
        LeaveCaseFolder();
    }
    alarm(0);
    setrlimit(RLIMIT_FSIZE, &oldLimit);
    std::signal(SIGXFSZ, oldXfsz);
}

namespace {

// Every failure a run can report for a target: each of its files with each
// reason the run has words for, the system's errors 1 to 200 among them, and
// a number past them all.
std::vector<BuildOutcome> EveryFailure() {
    std::vector<int> errors = {kNotAFile,        kIsALink,    kFolderGone, kInUse,
                               kReadOnlyFile,    kCannotLock, kAppendOnly, kGaveUp,
                               kTemplateChanged, INT_MAX};
    for (int error = 1; error <= 200; ++error) errors.push_back(error);
    const std::pair<BuildStatus, FailedFile> files[] = {
        {BuildStatus::kTemplateMissing, FailedFile::kTemplate},
        {BuildStatus::kOutputNotWritten, FailedFile::kOutput},
        {BuildStatus::kOutputNotWritten, FailedFile::kBackup},
    };
    std::vector<BuildOutcome> failures;
    for (const auto& [status, file] : files)
        for (int error : errors) failures.push_back({status, error, file});
    return failures;
}

}  // namespace

// The failures of every target of the table, with every reason the
// expander gives: each reason no longer than the room the build kept for it
// (kLongestReason), so each line within the pop-up's 30 characters.
TEST_F(MenuGeneratorTest, ErrorLinesFitTheirPopup) {
    for (const Target& target : kTargets) {
        for (const BuildOutcome& outcome : EveryFailure()) {
            const std::string reason = buildReason(outcome);
            const FailureText text = FailureLines(target, outcome);
            const auto inputs = support::Case()
                                    .With("target", target.templateName)
                                    .With("file", static_cast<int>(outcome.file))
                                    .With("error", outcome.error)
                                    .With("first", text.first)
                                    .With("second", text.second);
            EXPECT_LE(reason.size(), kLongestReason[static_cast<int>(outcome.file)]) << inputs;
            EXPECT_LE(std::strlen(text.first), static_cast<size_t>(kErrMsgColumns)) << inputs;
            EXPECT_LE(std::strlen(text.second), static_cast<size_t>(kErrMsgColumns)) << inputs;
        }
    }
}

// The completion message's lines: one while it fits the pop-up's 31
// columns, broken before a name or "generated !" beyond, and refused (not
// Fits) past the pop-up's two lines.
TEST(CompletionLines, BreakBeforeAWordThatWouldLeaveThePopup) {
    const struct {
        std::vector<const char*> names;
        std::vector<std::string> lines;
        bool fits;
    } cases[] = {
        {{"Menu.C", "Menu.PAS"}, {"Menu.C & Menu.PAS generated !"}, true},
        {{"Menu.C"}, {"Menu.C generated !"}, true},
        {{}, {"No source generated !"}, true},
        {{"Menu.C", "Menu.PAS", "Menu.PY"}, {"Menu.C & Menu.PAS & Menu.PY", "generated !"}, true},
        {{"NineteenCharacters1"}, {"NineteenCharacters1 generated !"}, true},
        {{"TwentyCharactersLong"}, {"TwentyCharactersLong", "generated !"}, true},
        {{"A.C", "B.PAS", "C.PY", "D.BAS", "E.ADA", "F.F77", "G.JAVA"},
         {"A.C & B.PAS & C.PY & D.BAS &", "E.ADA & F.F77 & G.JAVA", "generated !"},
         false},
        {{"AThirtyTwoCharacterLongFileName1"},
         {"AThirtyTwoCharacterLongFileName1", "generated !"},
         false},
    };
    for (const auto& c : cases) {
        std::string names;
        for (const char* name : c.names) names += std::string(names.empty() ? "" : " ") + name;
        SCOPED_TRACE(support::Case().With("names", names));
        EXPECT_EQ(completion::Lines(c.names), c.lines);
        EXPECT_EQ(completion::Fits(completion::Place(c.names.data(), c.names.size(), nullptr)),
                  c.fits);
    }
}

// Every message a run can show stays inside its box, for every set of the
// table's templates present: each error pop-up's lines inside its frame,
// the completion message inside the generation pop-up's sunken bevel. The
// screen is held against the boxes drawn bare; only the row of dots and
// " [ Done ]" may run on past them.
TEST_F(MenuGeneratorTest, EveryMessageStaysInsideItsBox) {
    PaintDesignScreen();
    DrawGenerationBox();
    const headless::Picture bareRun = Snapshot();
    DrawErrorBox();
    const headless::Picture bareError = Snapshot();
    for (unsigned present = 0; present < (1u << kTargetCount); ++present) {
        std::string names;
        size_t missing = 0;
        EnterCaseFolder(present);
        for (size_t t = 0; t < kTargetCount; ++t) {
            if ((present >> t & 1u) == 0) {
                ++missing;
                continue;
            }
            names += std::string(names.empty() ? "" : " ") + kTargets[t].templateName;
            WriteFile(kTargets[t].templateName, "\x02#");
        }
        SCOPED_TRACE(support::Case().With("templates present", names));
        StartAfresh();
        const size_t waits = missing + 1;
        for (size_t k = 1; k <= waits; ++k) {
            headless::press(kEnter, static_cast<int64_t>(1000 * k));
            headless::watch(static_cast<uint32_t>(1000 * k - 500));
        }
        MenuGenerator();
        headless::Picture seen;
        for (size_t k = 1; k <= waits; ++k) {
            seen = headless::picture_at(static_cast<uint32_t>(1000 * k - 500));
            const bool error = k < waits;
            SCOPED_TRACE(error ? "error pop-up " + std::to_string(k) : std::string("completion"));
            EXPECT_EQ(DiffOutside(error ? bareError : bareRun, seen,
                                  {error ? kErrorInside : kGenerationInside, kDotsRow, kErrorSign}),
                      "");
        }
        // The completion message was drawn: white on its first line.
        EXPECT_FALSE(PixelsOf(seen, {200, 250, 452, 257}, 15).empty());
        LeaveCaseFolder();
    }
}

// The error pop-up of each failure of each target of the table, with every
// reason, inside its frame.
TEST_F(MenuGeneratorTest, EveryErrorPopupStaysInsideItsFrame) {
    PaintDesignScreen();
    DrawGenerationBox();
    DrawErrorBox();
    const headless::Picture bare = Snapshot();
    for (const Target& target : kTargets) {
        for (const BuildOutcome& outcome : EveryFailure()) {
            const FailureText text = FailureLines(target, outcome);
            SCOPED_TRACE(support::Case().With("first", text.first).With("second", text.second));
            PaintDesignScreen();
            DrawGenerationBox();
            const uint32_t key = headless::now() + 1000;
            headless::press(kEnter, key);
            headless::watch(key - 500);
            ErrMsg(text.first, text.second);
            EXPECT_EQ(
                DiffOutside(bare, headless::picture_at(key - 500), {kErrorInside, kErrorSign}), "");
        }
    }
}

// With neither template the run shows two error pop-ups and then the
// completion line, each drawn as the key before it closes its forerunner.
// A key closes one only when pressed anew at least 300 ms after it showed:
// a double press, a key held down or a key hit during the beep must leave
// the next message up. The run's end (the closing key plus the 585 ms
// wipe) tells which keys closed something.
TEST_F(MenuGeneratorTest, OnlyAKeyPressedAnewOnAShownMessageClosesIt) {
    struct Press {
        int64_t at_ms;
        bool repeat;
    };
    struct KeyCase {
        const char* name;
        std::vector<Press> presses;  // Enter, in order
        uint32_t secondShown;        // a time at which the second pop-up must show
        uint32_t end;                // virtual ms when the run returns
    };
    std::vector<Press> held = {{1000, false}};
    for (int64_t at = 1500; at <= 2700; at += 33) held.push_back({at, true});
    held.push_back({3000, false});
    held.push_back({4000, false});
    const KeyCase cases[] = {
        {"Enter during the first beep",
         {{50, false}, {1000, false}, {2000, false}, {3000, false}},
         1500,
         3585},
        {"a double Enter 12 ms apart",
         {{1000, false}, {1012, false}, {2000, false}, {3000, false}},
         1500,
         3585},
        {"a double Enter 250 ms apart",
         {{1000, false}, {1250, false}, {2000, false}, {3000, false}},
         1500,
         3585},
        {"Enter held for 1.7 s", held, 2900, 4585},
        {"a second Enter 400 ms later, once the message was read",
         {{1000, false}, {1400, false}, {2400, false}},
         1200,
         2985},
    };
    // Any target after the shipped two has a template of one directive, so
    // that the two pop-ups stay the run's only ones; those further
    // templates draw a dot at every other one.
    ASSERT_TRUE(ShippedRowsFirst());
    const std::vector<int> furtherDots = DotsFrom(230, static_cast<int>(kTargetCount - 1) / 2);
    const int doneX = 230 + 8 * static_cast<int>(furtherDots.size());
    size_t index = 0;
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(support::Case(c.name));
        EnterCaseFolder(index++);
        for (size_t t = 2; t < kTargetCount; ++t) WriteFile(kTargets[t].templateName, "\x02#");
        StartAfresh();
        for (const Press& p : c.presses) {
            if (p.repeat)
                headless::press_repeat(kEnter, p.at_ms);
            else
                headless::press(kEnter, p.at_ms);
        }
        headless::watch(c.secondShown);
        MenuGenerator();
        EXPECT_EQ(headless::now(), c.end);
        EXPECT_EQ(headless::keys_left(), 0);

        // The second pop-up as it shows, drawn on its own.
        const headless::Picture seen = headless::picture_at(c.secondShown);
        PaintDesignScreen();
        Win3D(170, 195, 285, 80, 8);
        Box3D(170, 195, 285, 80, 1);
        Box3D(172, 197, 281, 76, 0);
        Shadow("Generating Menu Soure code ", 200, 210, 15);
        for (int x : furtherDots) Shadow(".", x, 230, 15);
        Shadow(" [ Done ]", doneX, 230, 15);
        const uint32_t key = headless::now() + 1000;
        headless::press(kEnter, key);
        headless::watch(key - 500);
        ErrMsg("pasMenu.scr: not found", "Menu.pas not written");
        EXPECT_EQ(DiffOutside(headless::picture_at(key - 500), seen), "");
        LeaveCaseFolder();
    }
}

// Another program holding the folder (here the test, through the lock every
// instance takes) makes the run wait and say so under the dots; Esc gives
// up that output, other keys do not, and the lines go before the messages.
TEST_F(MenuGeneratorTest, WaitingForAnotherProgramIsSaidAndEscGivesUp) {
    // Its pictures are those of the shipped table's run, dot for dot.
    if (!ShippedRowsFirst() || kTargetCount != 2)
        GTEST_SKIP() << "the pictures of this case are the shipped table's, of two rows";
    struct WaitCase {
        const char* name;
        std::vector<std::pair<int, int64_t>> keys;  // (key, virtual ms), the Escs among them
        uint32_t firstWait, secondWait;             // times inside each wait
        uint32_t end;                               // when the run returns
    };
    const WaitCase cases[] = {
        {"Esc on each wait",
         {{27, 1000}, {27, 2000}, {kEnter, 3000}, {kEnter, 4000}, {kEnter, 5000}},
         500,
         1500,
         5585},
        {"other keys before each Esc",
         {{'a', 300},
          {kEnter, 600},
          {27, 1000},
          {' ', 1200},
          {27, 2000},
          {kEnter, 3000},
          {kEnter, 4000},
          {kEnter, 5000}},
         800,
         1800,
         5585},
    };
    // Should the run wait on regardless, the test ends here, not never.
    alarm(60);
    size_t index = 0;
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(support::Case(c.name));
        EnterCaseFolder(index++);
        WriteFile("cMenu.scr", TemplateOf(3));
        WriteFile("pasMenu.scr", TemplateOf(3));
        WriteFile("Menu.c", "old");
        const int folder = open(".", O_RDONLY | O_DIRECTORY);
        ASSERT_EQ(flock(folder, LOCK_EX | LOCK_NB), 0);
        StartAfresh();
        for (const auto& [key, at] : c.keys) headless::press(key, at);
        headless::watch(c.firstWait);
        headless::watch(c.secondWait);
        headless::watch(c.end - 585 - 500);
        MenuGenerator();
        close(folder);
        EXPECT_EQ(headless::now(), c.end);
        EXPECT_EQ(headless::keys_left(), 0);
        EXPECT_EQ(generator_test::Listing(), "Menu.c cMenu.scr pasMenu.scr");
        EXPECT_EQ(generator_test::ReadFile("Menu.c"), "old");

        // Each wait as it shows: the pop-up, its dots so far, the two lines;
        // at the final key the lines are gone, the run's own texts in place.
        struct Shown {
            const char* when;
            const headless::Picture& seen;
            std::vector<int> dots;
            bool waiting;
        };
        const Shown shown[] = {
            {"during the first wait", headless::picture_at(c.firstWait), {230, 238}, true},
            {"during the second wait", headless::picture_at(c.secondWait), {230, 238, 246}, true},
            {"at the final key", headless::picture_at(c.end - 585 - 500), {230, 238, 246}, false},
        };
        for (const Shown& s : shown) {
            SCOPED_TRACE(s.when);
            PaintDesignScreen();
            Win3D(170, 195, 285, 80, 8);
            Box3D(170, 195, 285, 80, 1);
            Box3D(172, 197, 281, 76, 0);
            Shadow("Generating Menu Soure code ", 200, 210, 15);
            for (int x : s.dots) Shadow(".", x, 230, 15);
            if (s.waiting) {
                Shadow("Another program is writing here", 200, 250, 15);
                Shadow("Esc gives up", 200, 262, 15);
            } else {
                Shadow(" [ Done ]", 254, 230, 15);
                // The error pop-ups come and go as they do in the run.
                for (const char* line : {"Menu.c: gave up waiting", "Menu.pas: gave up waiting"}) {
                    headless::press(kEnter, headless::now() + 1000);
                    ErrMsg(line, line[5] == ':' ? "Menu.c not written" : "Menu.pas not written");
                }
                Shadow("No source generated !", 200, 250, 15);
            }
            const std::string diff = DiffOutside(Snapshot(), s.seen);
            EXPECT_EQ(diff, "");
            if (!diff.empty()) picture::write_png(SavePicture(std::string("-") + s.when), s.seen);
        }
        LeaveCaseFolder();
    }
    alarm(0);
}

namespace {

// The run in words: its pop-up and where it lies, the share of the
// templates read (0 at the start; a small template is read in one block),
// every message in the order shown as one message a wait, an error pop-up's
// lines assertively with what came before them (the focus on it, then back
// on the run's), the key the run waits for, and the pop-up closed after the
// wipe.
TEST_F(MenuGeneratorTest, SaysItsMessagesInTheOrderShown) {
    const std::string opens = "popup \"Generating Menu Soure code \"";
    const std::string popup = "area 170 195 465 285";  // the pop-up and its shadow
    const std::vector<std::string> progress = {"progress 0 of 100", "progress 99 of 100",
                                               "progress 100 of 100"};
    const std::string started = "Generating Menu Soure code. 0%. [ Done ]. ";
    ASSERT_TRUE(ShippedRowsFirst());
    // The completion message as said: its lines joined by a space.
    auto completed = [](std::vector<const char*> names) {
        for (size_t t = 2; t < kTargetCount; ++t) names.push_back(kTargets[t].shownName);
        std::string said;
        for (const std::string& line : completion::Lines(names))
            said += (said.empty() ? "" : " ") + line;
        return said;
    };
    struct WordsCase {
        const char* name;
        int c, pascal;                  // directives of each template, -1 for none
        std::vector<std::string> said;  // an entry ending in '*': any text after it
    };
    std::vector<WordsCase> cases = {
        {"seven directives each", 7, 7, {opens, popup}},
        {"only the Pascal template", -1, 3, {opens, popup}},
    };
    for (const std::string& step : progress) cases[0].said.push_back(step);
    cases[0].said.push_back("say \"" + started + completed({"Menu.C", "Menu.PAS"}) +
                            " Press any key to end the run\"");
    cases[0].said.push_back("popup end");
    for (const std::string& step : progress) cases[1].said.push_back(step);
    for (const std::string& step : std::vector<std::string>{
             "area 175 195 475 255",
             "say! \"" + started +
                 "cMenu.scr: not found Menu.c not written. Press anykey to continue\"",
             popup, "say \"" + completed({"Menu.PAS"}) + " in *", "popup end"})
        cases[1].said.push_back(step);
    size_t index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(support::Case(c.name).With("C", c.c).With("Pascal", c.pascal));
        EnterCaseFolder(100 + index++);
        Templates(c.c, c.pascal)();
        for (size_t t = 2; t < kTargetCount; ++t) WriteFile(kTargets[t].templateName, "\x02#");
        StartAfresh();
        for (int k = 1; k <= 3; ++k) headless::press(kEnter, 1000 * k);
        MenuGenerator();
        const std::vector<std::string> said = headless::words();
        ASSERT_EQ(said.size(), c.said.size()) << testing::PrintToString(said);
        for (size_t k = 0; k < said.size(); ++k) {
            const std::string& want = c.said[k];
            if (!want.empty() && want.back() == '*')
                EXPECT_EQ(said[k].substr(0, want.size() - 1), want.substr(0, want.size() - 1));
            else
                EXPECT_EQ(said[k], want);
        }
        LeaveCaseFolder();
    }
}

}  // namespace
