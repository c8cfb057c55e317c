// Whole runs of the program on the headless backend: scripted sessions from
// the first key to the files written, and keys at random.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "case.h"
#include "files.h"
#include "headless.h"
#include "key_codes.h"
#include "scritem.h"
#include "shell.h"
#include "targets.h"

namespace fs = std::filesystem;

namespace {

using support::Ext;
using support::kAltN;
using support::kDown;
using support::kLeft;
using support::kRight;
using support::kUp;

// The templates of the build's table of targets, full paths separated by
// "|", in the order of its rows (kTargets).
std::vector<fs::path> TemplateFiles() {
    std::vector<fs::path> files;
    std::string list = ZENTRELLO_TEMPLATE_FILES;
    for (size_t start = 0, end; start <= list.size(); start = end + 1) {
        end = list.find('|', start);
        if (end == std::string::npos) end = list.size();
        files.emplace_back(list.substr(start, end - start));
    }
    return files;
}

// Runs each test in a fresh folder holding every template of the table, as
// a user would start the program. A failing test's folder is kept.
class SessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        headless::reset();
        std::memset(&ScrItem, 0, sizeof ScrItem);
        folder_.Enter("session");
        const std::vector<fs::path> files = TemplateFiles();
        ASSERT_EQ(files.size(), kTargetCount);
        for (size_t t = 0; t < kTargetCount; ++t) fs::copy_file(files[t], kTargets[t].templateName);
    }
    void TearDown() override { folder_.Leave(HasFailure()); }
    support::TempFolder folder_;
};

// Clears a text field of the line editor and types a new text.
void Retype(const std::string& text, int old_length) {
    headless::press(13);
    for (int i = 0; i < old_length; ++i) headless::press(8);
    headless::type(text);
    headless::press(13);
}

}  // namespace

TEST_F(SessionTest, EscAtTheStartWritesNothingAndExitsZero) {
    headless::press(27);
    EXPECT_EQ(RunZentrello(), 0);
    for (const Target& t : kTargets) EXPECT_FALSE(fs::exists(t.outputName)) << t.outputName;
    EXPECT_FALSE(headless::is_open());
}

TEST_F(SessionTest, EditsEveryFieldAndGeneratesBothFiles) {
    Retype("Today's Tasks", 18);  // title
    headless::press(kDown);
    Retype("Ann \"The\" Coder", 28);  // author
    headless::press(kDown);
    Retype("Pick 1-5 :", 19);  // prompt
    headless::press(kDown);
    headless::press(13);  // backColor: blue
    headless::press(kRight);
    headless::press(13);
    headless::press(kDown);
    headless::press(32);  // borderColor: light cyan
    headless::press(kDown);
    headless::press(kDown);
    headless::press(kRight);
    headless::press(kRight);
    headless::press(kRight);
    headless::press(32);
    headless::press(kDown);
    headless::press(13);  // borderTextColor: abandoned
    headless::press(kRight);
    headless::press(27);
    headless::press(kDown);
    headless::press(13);  // menuColor: red
    headless::press(kDown);
    headless::press(13);
    headless::press(kDown);
    headless::press(13);  // menuTextColor: yellow
    for (int i = 0; i < 3; ++i) headless::press(kDown);
    headless::press(kRight);
    headless::press(kRight);
    headless::press(kLeft);
    headless::press(kRight);
    headless::press(kUp);
    headless::press(kDown);
    headless::press(13);
    headless::press(kAltN);
    // The key after the completion message, pressed while it shows (an hour
    // of virtual time on): one waiting before it is drawn would be dropped.
    headless::press('x', 3600000);

    EXPECT_EQ(RunZentrello(), 0);
    EXPECT_EQ(headless::keys_left(), 0);
    EXPECT_STREQ(ScrItem.title, "Today's Tasks");
    EXPECT_STREQ(ScrItem.author, "Ann \"The\" Coder");
    EXPECT_STREQ(ScrItem.prompt, "Pick 1-5 :");
    EXPECT_EQ(ScrItem.backColor, 1);
    EXPECT_EQ(ScrItem.borderColor, 11);
    EXPECT_EQ(ScrItem.borderTextColor, 0);
    EXPECT_EQ(ScrItem.menuColor, 4);
    EXPECT_EQ(ScrItem.menuTextColor, 14);

    // Every program of the table is written, whole and with CR LF line ends;
    // the texts as each language's string literals spell them.
    const struct {
        Language language;
        std::vector<std::string> texts;
    } spelled[] = {
        {Language::C, {"Today's Tasks", "Ann \\\"The\\\" Coder"}},
        {Language::Pascal, {"Today''s Tasks", "Ann \"The\" Coder"}},
        {Language::Verbatim, {"Today's Tasks", "Ann \"The\" Coder"}},
    };
    for (const Target& t : kTargets) {
        SCOPED_TRACE(support::Case().With("output", t.outputName));
        ASSERT_TRUE(fs::exists(t.outputName));
        const std::string text = support::ReadFile(t.outputName);
        for (const auto& s : spelled) {
            if (s.language != t.language) continue;
            for (const std::string& want : s.texts)
                EXPECT_NE(text.find(want), std::string::npos) << want;
        }
        EXPECT_EQ(text.find('\x02'), std::string::npos) << "a directive was left";
        EXPECT_EQ(text.find("\n"), text.find("\r\n") + 1) << "CR LF line ends";
    }
}

// Keys at random through the whole program: printable, control and extended
// codes, with Esc and Alt+N left out so the run goes on to the script's end.
// Two Esc close it: the first leaves whatever control is open (or the form),
// the second the form, so every control frees what it took.
TEST_F(SessionTest, RandomKeysKeepTheRecordValid) {
    const int kExtended[] = {kUp,     kDown,   kLeft,   kRight,  Ext(59), Ext(60), Ext(68),
                             Ext(71), Ext(73), Ext(79), Ext(81), Ext(82), Ext(83), Ext(30)};
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(support::Case().With("seed", seed));
        headless::reset();
        std::mt19937 random(seed);
        for (int i = 0; i < 3000; ++i) {
            const unsigned roll = random() % 100;
            if (roll < 25) {
                headless::press(kExtended[random() % std::size(kExtended)]);
            } else if (roll < 40) {
                const int controls[] = {8, 9, 13, 32, 1, 2, 10, 26, 13, 32};
                headless::press(controls[random() % std::size(controls)]);
            } else {
                int key;
                do key = 1 + static_cast<int>(random() % 255);
                while (key == 27);
                headless::press(key);
            }
        }
        headless::press(27);
        headless::press(27);
        EXPECT_EQ(RunZentrello(), 0);
        EXPECT_LE(headless::keys_left(), 1);
        EXPECT_LE(std::strlen(ScrItem.title), static_cast<size_t>(kTitleMax));
        EXPECT_LE(std::strlen(ScrItem.author), static_cast<size_t>(kAuthorMax));
        EXPECT_LE(std::strlen(ScrItem.prompt), static_cast<size_t>(kPromptMax));
        for (int16_t color : {ScrItem.menuColor, ScrItem.menuTextColor, ScrItem.borderColor,
                              ScrItem.borderTextColor, ScrItem.backColor}) {
            EXPECT_GE(color, 0);
            EXPECT_LE(color, 15);
        }
        for (const Target& t : kTargets) EXPECT_FALSE(fs::exists(t.outputName)) << t.outputName;
    }
}
