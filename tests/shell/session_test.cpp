// Whole runs of the program on the headless backend: scripted sessions from
// the first key to the files written, and keys at random.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "case.h"
#include "files.h"
#include "headless.h"
#include "key_codes.h"
#include "scritem.h"
#include "shell.h"

namespace fs = std::filesystem;

namespace {

using support::Ext;
using support::kAltN;
using support::kDown;
using support::kLeft;
using support::kRight;
using support::kUp;

// Runs each test in a fresh folder holding the two templates, as a user
// would start the program. A failing test's folder is kept.
class SessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        headless::reset();
        std::memset(&ScrItem, 0, sizeof ScrItem);
        folder_.Enter("session");
        for (const char* t : {"cMenu.scr", "pasMenu.scr"})
            fs::copy_file(fs::path(ZENTRELLO_TEMPLATE_DIR) / t, t);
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
    EXPECT_FALSE(fs::exists("Menu.c"));
    EXPECT_FALSE(fs::exists("Menu.pas"));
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

    const std::string c = support::ReadFile("Menu.c"), pascal = support::ReadFile("Menu.pas");
    EXPECT_NE(c.find("Today's Tasks"), std::string::npos);
    EXPECT_NE(c.find("Ann \\\"The\\\" Coder"), std::string::npos);
    EXPECT_NE(pascal.find("Today''s Tasks"), std::string::npos);
    EXPECT_NE(pascal.find("Ann \"The\" Coder"), std::string::npos);
    EXPECT_EQ(c.find('\x02'), std::string::npos) << "a directive was left in Menu.c";
    EXPECT_EQ(pascal.find('\x02'), std::string::npos) << "a directive was left in Menu.pas";
    EXPECT_EQ(c.find("\n"), c.find("\r\n") + 1) << "Menu.c has CR LF line ends";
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
        EXPECT_FALSE(fs::exists("Menu.c"));
    }
}
