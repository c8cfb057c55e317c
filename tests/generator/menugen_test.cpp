// The generation run on the headless screen: pop-up, progress dots,
// " [ Done ]", error pop-ups and the completion line at their pixels, the
// files written, then one key and the wipe.
#include "menugen.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "buildmenu.h"
#include "case.h"
#include "console.h"
#include "generator_test.h"
#include "graphics.h"
#include "headless.h"
#include "key_codes.h"
#include "picture.h"
#include "screen_test.h"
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
    pictures.push_back(Snapshot());
    return pictures;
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
    size_t index = 0;
    for (const RunCase& c : cases) {
        SCOPED_TRACE(support::Case(c.name));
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

TEST_F(MenuGeneratorTest, ErrorLinesFitTheirPopup) {
    // Every reason a run can report, for each file with the longest name it
    // can have, stays within 30 characters a line.
    const int errors[] = {ENOENT, EACCES,       EPERM,  EISDIR, ENOTDIR,   EROFS, ENOSPC,
                          EFBIG,  ENAMETOOLONG, EMFILE, EIO,    kNotAFile, 99999};
    const struct {
        BuildStatus status;
        FailedFile file;
        const char* name;
    } files[] = {
        {BuildStatus::kTemplateMissing, FailedFile::kTemplate, "pasMenu.scr"},
        {BuildStatus::kOutputNotWritten, FailedFile::kOutput, "Menu.pas"},
        {BuildStatus::kOutputNotWritten, FailedFile::kBackup, "Menu.pas.bak"},
    };
    for (const auto& f : files) {
        for (int error : errors) {
            const std::string line =
                std::string(f.name) + ": " + buildReason({f.status, error, f.file});
            SCOPED_TRACE(support::Case().With("error", error).With("line", line));
            EXPECT_LE(line.size(), 30u);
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
    size_t index = 0;
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(support::Case(c.name));
        EnterCaseFolder(index++);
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
        Shadow(" [ Done ]", 230, 230, 15);
        const uint32_t key = headless::now() + 1000;
        headless::press(kEnter, key);
        headless::watch(key - 500);
        ErrMsg("pasMenu.scr: not found", "Menu.pas not written");
        EXPECT_EQ(DiffOutside(headless::picture_at(key - 500), seen), "");
        LeaveCaseFolder();
    }
}

namespace {

// The run in words: its pop-up and where it lies, a step a dot, every
// message in the order shown, an error pop-up's lines assertively (the focus
// on it, then back on the run's), and the pop-up closed after
// the wipe.
TEST_F(MenuGeneratorTest, SaysItsMessagesInTheOrderShown) {
    const std::string opens = "popup \"Generating Menu Soure code \"";
    const std::string popup = "area 170 195 465 285";  // the pop-up and its shadow
    const std::string done = "say \"[ Done ]\"";
    const struct {
        const char* name;
        int c, pascal;  // directives of each template, -1 for none
        std::vector<std::string> said;
    } cases[] = {
        {"seven directives each",
         7,
         7,
         {opens, popup, "progress 1", "progress 2", "progress 3", "progress 4", "progress 5",
          "progress 6", "progress 7", done, "say \"Menu.C & Menu.PAS generated !\"", "popup end"}},
        {"only the Pascal template",
         -1,
         3,
         {opens, popup, "progress 1", "progress 2", done, "area 175 195 475 255",
          "say! \"cMenu.scr: not found Menu.c not written. Press anykey to continue\"", popup,
          "say \"Menu.PAS generated !\"", "popup end"}},
    };
    size_t index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(support::Case(c.name).With("C", c.c).With("Pascal", c.pascal));
        EnterCaseFolder(100 + index++);
        Templates(c.c, c.pascal)();
        StartAfresh();
        for (int k = 1; k <= 3; ++k) headless::press(kEnter, 1000 * k);
        MenuGenerator();
        EXPECT_EQ(headless::words(), c.said);
        LeaveCaseFolder();
    }
}

}  // namespace
