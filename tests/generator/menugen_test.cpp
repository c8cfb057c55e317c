// The generation run on the headless screen: pop-up, progress dots,
// " [ Done ]", error pop-ups and the completion line at their pixels, the
// files written, then one key and the wipe.
#include "menugen.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "buildmenu.h"
#include "console.h"
#include "generator_test.h"
#include "graphics.h"
#include "headless.h"
#include "screen_test.h"
#include "toolkit.h"

using generator_test::Exists;
using generator_test::WriteFile;

using MenuGeneratorTest = GeneratorTest;

namespace {

constexpr int kDesignColor = 1;  // stands for the design screen under the pop-up
constexpr int kEnter = 13;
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

void PaintDesignScreen() {
    setfillstyle(SOLID_FILL, kDesignColor);
    bar(0, 0, 639, 479);
}

struct Popup {
    std::string first, second;
};

struct RunCase {
    const char* name;
    int cDirectives;    // -1: no cMenu.scr
    int pasDirectives;  // -1: no pasMenu.scr
    bool pasOutputIsFolder;
    std::vector<int> dots;  // x of every dot on row 230
    int doneX;
    std::vector<Popup> popups;
    const char* message;
};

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
    const RunCase cases[] = {
        {"both templates, seven directives each",
         7,
         7,
         false,
         {230, 238, 246, 254, 262, 270, 278},
         286,
         {},
         "Menu.C & Menu.PAS generated !"},
        {"neither template",
         -1,
         -1,
         false,
         {},
         230,
         {{"cMenu.scr: not found", "Menu.c not written"},
          {"pasMenu.scr: not found", "Menu.pas not written"}},
         "No source generated !"},
        {"only pasMenu.scr",
         -1,
         5,
         false,
         {230, 238, 246},
         254,
         {{"cMenu.scr: not found", "Menu.c not written"}},
         "Menu.PAS generated !"},
        {"only cMenu.scr",
         3,
         -1,
         false,
         {230, 238},
         246,
         {{"pasMenu.scr: not found", "Menu.pas not written"}},
         "Menu.C generated !"},
        {"Menu.pas is a folder",
         3,
         3,
         true,
         {230, 238, 246},
         254,
         {{"Menu.pas: is a folder", "Menu.pas not written"}},
         "Menu.C generated !"},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all("Menu.pas");
        for (const char* name : {"cMenu.scr", "pasMenu.scr", "Menu.c"})
            std::filesystem::remove(name);
        if (c.cDirectives >= 0) WriteFile("cMenu.scr", TemplateOf(c.cDirectives));
        if (c.pasDirectives >= 0) WriteFile("pasMenu.scr", TemplateOf(c.pasDirectives));
        if (c.pasOutputIsFolder) mkdir("Menu.pas", 0755);
        dot = 1;
        dotX = 230;

        // One key per error pop-up, then the final one, a second apart; a
        // picture is taken half-way through each wait.
        closegraph();
        headless::reset();
        int driver = DETECT, mode;
        initgraph(&driver, &mode, "");
        PaintDesignScreen();
        const headless::Picture designScreen = Snapshot();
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
        EXPECT_EQ(DiffOutside(designScreen, Snapshot(), {kWorkArea}), "");

        EXPECT_EQ(Exists("Menu.c"), c.cDirectives >= 0);
        EXPECT_EQ(std::filesystem::is_regular_file("Menu.pas"),
                  c.pasDirectives >= 0 && !c.pasOutputIsFolder);
        EXPECT_EQ(dotX, c.doneX);

        const std::vector<headless::Picture> expected = ExpectedPictures(c);
        ASSERT_EQ(seen.size(), expected.size());
        for (size_t k = 0; k < seen.size(); ++k) {
            SCOPED_TRACE(k + 1 < seen.size() ? "during error pop-up " + std::to_string(k + 1)
                                             : std::string("at the final key"));
            const std::string diff = DiffOutside(expected[k], seen[k]);
            EXPECT_EQ(diff, "");
            if (!diff.empty())
                headless::write_png(SavePicture("-seen" + std::to_string(k)), seen[k]);
        }
    }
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
            const std::string line = std::string(f.name) + ": " + BuildReason({f.status, error, f.file});
            SCOPED_TRACE(line);
            EXPECT_LE(line.size(), 30u);
        }
    }
}
