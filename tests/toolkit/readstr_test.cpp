// The line editor driven by scripted keys on the virtual clock: results,
// what stays on the screen, the blinking cursor and the text colour rule.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "backend.h"
#include "case.h"
#include "console.h"
#include "graphics.h"
#include "headless.h"
#include "key_codes.h"
#include "screen_test.h"
#include "toolkit.h"
#include "toolkit_test.h"

using toolkit_test::Paint;

namespace {

constexpr int kX = 100, kY = 100;         // the text's corner
constexpr Rect kField{90, 95, 500, 112};  // the ground the editor sits on
using support::Ext;
const std::string kBlock = "\xDB", kUnder = "_";

class ReadStrTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        settextstyle(DEFAULT_FONT, HORIZ_DIR, 0);
    }

    // Runs the editor over a field of colour `ground` with the given keys
    // (all waiting from the start) and returns its result.
    std::string Run(const std::string& initial, int max, const std::vector<int>& keys,
                    int ground = 7) {
        Paint(kField, ground);
        PressKeys(keys);
        char result[kReadStrMax + 1];
        std::memset(result, '#', sizeof result);
        ReadSTR(kX, kY, initial.c_str(), max, result);
        return result;
    }

    // The field as it should look: the ground, the text, and a glyph drawn
    // over the text's cell `cell` in `glyph_color` (none when glyph is empty).
    static headless::Picture Expected(int ground, int text_color, const std::string& text,
                                      const std::string& glyph = "", int cell = 0,
                                      int glyph_color = 0) {
        Paint(kField, ground);
        setcolor(text_color);
        outtextxy(kX, kY, text.c_str());
        if (!glyph.empty()) {
            setcolor(glyph_color);
            outtextxy(kX + 8 * cell, kY, glyph.c_str());
        }
        return Snapshot();
    }
};

std::vector<int> Typed(const std::string& chars) {
    std::vector<int> keys;
    for (unsigned char c : chars) keys.push_back(c);
    return keys;
}

std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct EditCase {
    const char* name;
    std::string initial;
    int max;
    std::vector<int> keys;
    std::string result;
    std::string shown;  // text left on the screen
    bool full;          // the erased "_" has taken the underline row of the last cell
};

}  // namespace

TEST_F(ReadStrTest, KeysGiveTheirResultAndLeaveTheTextShown) {
    const std::string k33(33, 'g');  // a descender, so the erased "_" shows
    const EditCase cases[] = {
        {"empty start, Enter", "", 33, {13}, "", "", false},
        {"Enter keeps the initial text", "Menu", 33, {13}, "Menu", "Menu", false},
        {"typing appends", "ab", 33, Typed("cd\r"), "abcd", "abcd", false},
        {"Backspace", "abc", 33, {8, 13}, "ab", "ab", false},
        {"Backspace on empty", "", 33, {8, 8, 13}, "", "", false},
        {"erase all then type", "ab", 33, {8, 8, 8, 'z', 13}, "z", "z", false},
        {"Esc after typing", "ab", 33, Typed("xy") + std::vector<int>{27}, "ab", "abxy", false},
        {"Esc at once", "ab", 33, {27}, "ab", "ab", false},
        {"extended keys, Tab, Ctrl+A",
         "a",
         33,
         {1, 9, Ext(72), Ext(80), Ext(59), Ext(75), Ext(49), 13},
         "a",
         "a",
         false},
        {"Ctrl+B and other codes",
         "",
         33,
         {2, 10, 26, 130, 219, 255, 13},
         "\x02\x0A\x1A\x82\xDB\xFF",
         "\x02\x0A\x1A\x82\xDB\xFF",
         false},
        {"full field ignores typing", "abcdg", 5, Typed("xy\r"), "abcdg", "abcdg", true},
        {"full, Backspace frees a cell", "abcde", 5, {8, 'y', 'q', 13}, "abcdy", "abcdy", true},
        {"33 typed, the 34th ignored", "", 33, Typed(k33 + "X\r"), k33, k33, true},
        {"initial longer than the maximum", "abcdefg", 4, Typed("x\r"), "abcdefg", "abcdefg", true},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(support::Case(c.name));
        headless::reset();
        const std::string result = Run(c.initial, c.max, c.keys);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(headless::keys_left(), 0);
        EXPECT_EQ(getcolor(), 7) << "the drawing colour is left at the ground's";
        // Keys waiting from the start are taken one a cycle without a pause;
        // only the last cycle, with nothing left waiting, pauses at its second poll.
        EXPECT_EQ(headless::now(), 80u);
        const auto shown = Snapshot();
        const int last = static_cast<int>(c.shown.size()) - 1;
        const auto want = Expected(7, 0, c.shown, c.full ? kUnder : "", last, 7);
        EXPECT_EQ(DiffOutside(want, shown), "");
    }
}

TEST_F(ReadStrTest, TextColourFollowsTheGroundLeftOfTheText) {
    const struct { int ground, text; } cases[] = {{0, 15}, {6, 15}, {7, 0}, {8, 0}, {15, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(support::Case().With("ground", c.ground));
        headless::reset();
        const std::string result = Run("Title", 33, {13}, c.ground);
        EXPECT_EQ(result, "Title");
        const auto shown = Snapshot();
        EXPECT_EQ(DiffOutside(Expected(c.ground, c.text, "Title"), shown), "");
        EXPECT_GT(CountColor({kX, kY, kX + 39, kY + 7}, c.text), 0);
    }
}

TEST_F(ReadStrTest, OnlyThePixelLeftOfTheTextDecidesTheColour) {
    Paint(kField, 7);
    putpixel(kX - 1, kY, 6);  // a brown pixel in a grey field: white text
    headless::press(13);
    char result[kReadStrMax + 1];
    ReadSTR(kX, kY, "Hi", 33, result);
    EXPECT_GT(CountColor({kX, kY, kX + 15, kY + 7}, 15), 0);
    EXPECT_EQ(CountColor({kX, kY, kX + 15, kY + 7}, 0), 0);
}

struct BlinkCase {
    uint32_t at_ms;
    std::string text;   // drawn in the text colour
    std::string glyph;  // the cursor, or what is left of it
    int cell, glyph_color;
};

TEST_F(ReadStrTest, CursorBlinksEighty_OnEightyOff) {
    // "ab": the block in cell 2 on during 0-79, 160-239, off in between.
    const BlinkCase cases[] = {
        {0, "ab", kBlock, 2, 0}, {79, "ab", kBlock, 2, 0},  {80, "ab", "", 0, 0},
        {159, "ab", "", 0, 0},   {160, "ab", kBlock, 2, 0}, {239, "ab", kBlock, 2, 0},
        {240, "ab", "", 0, 0},
    };
    for (const BlinkCase& c : cases) headless::watch(c.at_ms);
    Paint(kField, 7);
    headless::press(13, 330);
    char result[kReadStrMax + 1];
    ReadSTR(kX, kY, "ab", 33, result);
    EXPECT_STREQ(result, "ab");
    // Enter, pressed during the third cycle's on half, is read at its second poll.
    EXPECT_EQ(headless::now(), 400u);
    for (const BlinkCase& c : cases) {
        SCOPED_TRACE(support::Case().With("at ms", c.at_ms));
        const auto want = Expected(7, 0, c.text, c.glyph, c.cell, c.glyph_color);
        EXPECT_EQ(DiffOutside(want, headless::picture_at(c.at_ms)), "");
    }
}

TEST_F(ReadStrTest, EmptyAndFullFieldsPlaceTheirCursors) {
    // Empty: the block in the first cell. Full ("abcdg" of 5): "_" under the
    // last character; erased, it takes that character's bottom row; after a
    // Backspace at 170 the block stands in the freed cell from 240.
    struct Run {
        std::string initial;
        std::vector<std::pair<int, int64_t>> keys;
        std::vector<BlinkCase> seen;
    };
    const Run runs[] = {
        {"", {{13, 100}}, {{40, "", kBlock, 0, 0}, {120, "", "", 0, 0}}},
        {"abcdg",
         {{8, 170}, {13, 400}},
         {{40, "abcdg", kUnder, 4, 0},
          {120, "abcdg", kUnder, 4, 7},
          {280, "abcd", kBlock, 4, 0},
          {330, "abcd", "", 0, 0}}},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(support::Case().With("initial", r.initial));
        headless::reset();
        for (const BlinkCase& c : r.seen) headless::watch(c.at_ms);
        Paint(kField, 7);
        for (auto [key, at] : r.keys) headless::press(key, at);
        char result[kReadStrMax + 1];
        ReadSTR(kX, kY, r.initial.c_str(), 5, result);
        for (const BlinkCase& c : r.seen) {
            SCOPED_TRACE(support::Case().With("at ms", c.at_ms));
            const auto want = Expected(7, 0, c.text, c.glyph, c.cell, c.glyph_color);
            EXPECT_EQ(DiffOutside(want, headless::picture_at(c.at_ms)), "");
        }
    }
    // The last run's 'g' has a pixel on the underline's row at (x + 32, y + 7):
    // black while the "_" is on, grey once the "_" has been erased over it.
    const size_t under_g = static_cast<size_t>(kY + 7) * kScreenWidth + kX + 32;
    EXPECT_EQ(headless::picture_at(40)[under_g], 0);
    EXPECT_EQ(headless::picture_at(120)[under_g], 7);
}

TEST_F(ReadStrTest, KeysTypedAheadAreTakenOneACycleInOrder) {
    // All pressed at 50, during the first cycle's on half: the first is read
    // at its second poll (80 ms), the rest one a cycle at the first poll, each
    // finding the next waiting; the last cycle alone pauses again.
    Paint(kField, 7);
    headless::type("xyz\r", 50);
    headless::watch(79);
    char result[kReadStrMax + 1];
    ReadSTR(kX, kY, "", 33, result);
    EXPECT_STREQ(result, "xyz");
    EXPECT_EQ(headless::now(), 160u);
    EXPECT_EQ(DiffOutside(Expected(7, 0, "", kBlock, 0, 0), headless::picture_at(79)), "");
}

TEST_F(ReadStrTest, AKeyReadAtTheFirstPollIsFollowedByTheOffHalf) {
    Paint(kField, 7);
    headless::press('a');
    headless::press('b', 40);
    headless::press(13, 300);
    char result[kReadStrMax + 1];
    ReadSTR(kX, kY, "", 33, result);
    EXPECT_STREQ(result, "ab");
    // Cycle 1 (0-80): 'a' at the first poll, nothing at the second.
    // Cycle 2 (80-160): 'b' at the first poll, nothing at the second.
    // Cycle 3 (160-320): no key. Cycle 4 (320-400): Enter at the first poll.
    EXPECT_EQ(headless::now(), 400u);
}

TEST_F(ReadStrTest, ResultMayBeTheInitialTextsOwnBuffer) {
    const struct {
        std::vector<int> keys;
        const char* result;
    } cases[] = {{{'!', 13}, "Title!"}, {{'!', 27}, "Title"}, {{8, 8, 13}, "Tit"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(support::Case(c.result));
        headless::reset();
        Paint(kField, 7);
        for (int k : c.keys) headless::press(k);
        char field[kReadStrMax + 1] = "Title";
        ReadSTR(kX, kY, field, 33, field);
        EXPECT_STREQ(field, c.result);
    }
}
