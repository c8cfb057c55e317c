// Option and check boxes, buttons, the list spinner and the error pop-up.
#include <gtest/gtest.h>

#include <algorithm>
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

using toolkit_test::Offsets;
using toolkit_test::Paint;
using toolkit_test::TextPixels;

namespace {

// Painted around a control before it is drawn. None of the colours expected of these controls (0,
// 7, 8 and 15) equals it, so a pixel drawn outside the control, or left undrawn inside it, shows
// up.
constexpr int kGround = 3;
using support::Ext;
using support::kDown;
using support::kUp;

// The option box's well, one character a pixel, and its 12-pixel dot.
const char* const kWell[8] = {
    ".00000F.", "0077777F", "0777777F", "0777777F", "0777777F", "0777777F", "F77777FF", ".FFFFFF.",
};
// Rows 2 and 5 hold columns 3 and 4, rows 3 and 4 hold columns 2 to 5: 2 x 2 + 2 x 4 = 12 pixels.
bool InDot(int c, int r) {
    return ((r == 2 || r == 5) && (c == 3 || c == 4)) || ((r == 3 || r == 4) && c >= 2 && c <= 5);
}

// Takes 0 to 9 and capital A to F, so 'F' gives 15. The '.' of kWell has to be filtered out first,
// as it would give -2.
int Hex(char ch) {
    return ch <= '9' ? ch - '0' : ch - 'A' + 10;
}

// Same rule as Box3D: bottom and right edges drawn last.
int Bevel(int px, int py, int left, int top, int w, int h, bool raised) {
    // -1 means "not on the edge", both outside the box and in its interior, so callers try the
    // next layer while the colour is negative. w and h are the offsets of the last column and row,
    // not counts: a w of 9 spans ten pixels.
    if (px < left || px > left + w || py < top || py > top + h) return -1;
    // Tested before the left and top edges so that the top-right and bottom-left corners take this
    // colour, as the later drawing leaves them.
    if (px == left + w || py == top + h) return raised ? 0 : 15;
    if (px == left || py == top) return raised ? 15 : 0;
    return -1;
}

using ControlsTest = ScreenTest;

}  // namespace

// States 2 and -1 must look like 0: a value other than 1 is not taken as selected just because it
// is nonzero.
TEST_F(ControlsTest, OptBoxShowsItsDotOnlyForStateOne) {
    const int x = 50, y = 60;
    for (int state : {1, 0, 2, -1}) {
        SCOPED_TRACE(support::Case().With("state", state));
        Paint({40, 50, 70, 80}, kGround);
        OptBox(x, y, 1);  // drawn again over a selected box
        OptBox(x, y, state);
        // Runs one pixel past the 8 x 8 well on all sides, so drawing outside it is caught as
        // well.
        for (int r = -1; r <= 8; ++r) {
            for (int c = -1; c <= 8; ++c) {
                int want = kGround;
                if (r >= 0 && r < 8 && c >= 0 && c < 8 && kWell[r][c] != '.')
                    want = state == 1 && InDot(c, r) ? 0 : Hex(kWell[r][c]);
                EXPECT_EQ(getpixel(x + c, y + r), want) << "column " << c << " row " << r;
            }
        }
    }
}

TEST_F(ControlsTest, CheckBoxShowsItsCrossOnlyForStateOne) {
    const int x = 50, y = 60;
    for (int state : {1, 0, 2, -1}) {
        SCOPED_TRACE(support::Case().With("state", state));
        Paint({40, 50, 70, 80}, kGround);
        // Drawn selected first, so that the second call has to wipe an old cross when its state is
        // not 1.
        CheckBox(x, y, 1);
        CheckBox(x, y, state);
        for (int py = y - 1; py <= y + 10; ++py) {
            for (int px = x - 1; px <= x + 10; ++px) {
                const int dx = px - x, dy = py - y;
                // Offsets of 9 make a box of 10 x 10 pixels; not raised, so its top and left are
                // black and its bottom and right white.
                int want = Bevel(px, py, x, y, 9, 9, false);
                if (want < 0 && dx >= 0 && dx <= 9 && dy >= 0 && dy <= 9) {
                    // Two diagonals over columns 2 to 7: column 2 has rows 2 and 7, column 4 has
                    // rows 4 and 5. They never share a pixel, which makes twelve.
                    const bool cross = dx >= 2 && dx <= 7 && (dy == dx || dy == 9 - dx);
                    want = state == 1 && cross ? 0 : 7;
                }
                if (want < 0) want = kGround;
                EXPECT_EQ(getpixel(px, py), want) << "(" << dx << ", " << dy << ")";
            }
        }
    }
}

TEST_F(ControlsTest, ButtonFaceBevelAndLabel) {
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 0);
    const struct {
        const char* label;
        int state;
    } cases[] = {{"", 1}, {"", 0}, {"OK", 1}, {"Cancel", 0}, {"Cancel", 2}};
    const int x = 40, y = 30;
    for (const auto& c : cases) {
        SCOPED_TRACE(support::Case().With("label", c.label).With("state", c.state));
        // Measured before Paint because TextPixels draws on the surface; painting afterwards gives
        // the button a plain ground.
        const Offsets label = TextPixels(c.label);
        Paint({0, 0, 200, 80}, kGround);
        Button(c.label, x, y, c.state);
        // Eight pixels a character and eight of margin at either side: "OK" gives 32, "Cancel" 64
        // and an empty label 16. As in Bevel, this is the offset of the last column.
        const int w = 8 * static_cast<int>(std::strlen(c.label)) + 16;
        for (int py = y - 1; py <= y + 16; ++py) {
            for (int px = x - 1; px <= x + w + 1; ++px) {
                // Only state 1 is raised; 0 and 2 both expect the sunken look.
                int want = Bevel(px, py, x, y, w, 15, c.state == 1);
                // The edge was settled above, so this is the face: the label starts 8 pixels right
                // and 4 down from the corner, black on light grey.
                if (want < 0 && px >= x && px <= x + w && py >= y && py <= y + 15)
                    want = label.count({px - x - 8, py - y - 4}) ? 0 : 7;
                if (want < 0) want = kGround;
                EXPECT_EQ(getpixel(px, py), want) << "(" << px << ", " << py << ")";
            }
        }
    }
}

namespace {

// The corner is that of the face. The frame lies one pixel further out, so it starts at (99, 199)
// and ends at (221, 213).
constexpr int kCx = 100, kCy = 200, kCw = 120;  // spinner corner and width

struct SpinCase {
    const char* name;
    std::vector<const char*> items;
    std::vector<int> keys;
    std::string result;
    uint32_t ms;     // presses shown, 100 ms each
    bool up_active;  // arrows' colours at the end: black when active
    bool down_active;
};

// The spinner's frame, face and arrow buttons with its text and arrows, as
// they should stand.
std::string SpinnerDiff(const std::string& text, bool up_active, bool down_active) {
    const Offsets shown = TextPixels(text.c_str());
    // Codes 1E and 1F are the up and down triangles of the PC character set.
    const Offsets up = TextPixels("\x1E"), down = TextPixels("\x1F");
    std::string out;
    for (int py = kCy - 2; py <= kCy + 14; ++py) {
        for (int px = kCx - 2; px <= kCx + kCw + 2; ++px) {
            // The layers are tried from the frame inwards: the up button spans x 189 to 204 and
            // the down button x 205 to 220, side by side at the right end of the face.
            int want = Bevel(px, py, kCx - 1, kCy - 1, kCw + 2, 14, false);
            if (want < 0) want = Bevel(px, py, kCx + kCw - 31, kCy, 15, 12, true);
            if (want < 0) want = Bevel(px, py, kCx + kCw - 15, kCy, 15, 12, true);
            if (want < 0 && px >= kCx && px <= kCx + kCw && py >= kCy && py <= kCy + 12) {
                want = 7;
                // Both arrows sit 4 pixels in from the left edge of their button and 3 down: x 193
                // for up, x 209 for down.
                if (up.count({px - (kCx + kCw - 27), py - kCy - 3})) want = up_active ? 0 : 8;
                if (down.count({px - (kCx + kCw - 11), py - kCy - 3})) want = down_active ? 0 : 8;
                // Comes last so that the item's text at (105, 203) wins where it would overlap an
                // arrow.
                if (shown.count({px - kCx - 5, py - kCy - 3})) want = 0;
            }
            if (want < 0) want = kGround;
            // The length is checked before a line is added, so the report stops soon after 400
            // characters when the whole spinner is wrong. An empty result means that all pixels
            // match.
            if (getpixel(px, py) != want && out.size() < 400)
                out += "(" + std::to_string(px) + ", " + std::to_string(py) + ") " +
                       std::to_string(getpixel(px, py)) + " not " + std::to_string(want) + "\n";
        }
    }
    return out;
}

}  // namespace

TEST_F(ControlsTest, ComboBoxStepsWithinItsListUntilEnter) {
    const std::vector<const char*> three = {"Red", "Green", "Blue"};
    // A step that moves costs 100 ms of virtual time, and one that cannot move costs nothing:
    // three Downs from "Red" reach "Blue" after two steps, hence 200. An arrow is active while
    // there is an item in its direction.
    const SpinCase cases[] = {
        {"empty list returns at once", {}, {}, "", 0, false, false},
        {"one item: both arrows grey", {"Only"}, {kUp, kDown, 13}, "Only", 0, false, false},
        {"Enter at once", three, {13}, "Red", 0, false, true},
        {"Down once", three, {kDown, 13}, "Green", 100, true, true},
        {"Down to the last", three, {kDown, kDown, kDown, 13}, "Blue", 200, true, false},
        {"Up at the first", three, {kUp, 13}, "Red", 0, false, true},
        {"Down then Up", three, {kDown, kUp, 13}, "Red", 200, false, true},
        {"Esc, letters, Tab ignored", three, {27, 'a', 9, Ext(59), 27, 13}, "Red", 0, false, true},
        {"long item then short: text area cleared",
         {"WWWWWWWWWW", "i"},
         {kDown, 13},
         "i",
         100,
         true,
         false},
    };
    for (const SpinCase& c : cases) {
        SCOPED_TRACE(support::Case(c.name));
        headless::reset();
        settextstyle(GOTHIC_FONT, HORIZ_DIR, 0);  // the spinner sets its own
        Paint({0, 0, 639, 300}, kGround);
        for (int k : c.keys) headless::press(k);
        char result[kComboTextMax + 1];
        // Filled without a terminator, so the empty-list case passes only if ComboBox itself
        // writes an empty string.
        std::memset(result, '#', sizeof result);
        ComboBox(kCx, kCy, kCw, c.items.data(), static_cast<int>(c.items.size()), result);
        EXPECT_EQ(std::string(result), c.result);
        EXPECT_EQ(headless::now(), c.ms);
        // Ignored keys have to be read and dropped too, not left for whatever asks for a key next.
        EXPECT_EQ(headless::keys_left(), 0);
        // Holds for the empty list as well: it returns at once, but its frame, blank text and two
        // grey arrows are still drawn.
        EXPECT_EQ(SpinnerDiff(c.result, c.up_active, c.down_active), "");
    }
}

TEST_F(ControlsTest, ComboBoxShowsThePressThenTheNextItem) {
    const std::vector<const char*> three = {"Red", "Green", "Blue"};
    Paint({0, 0, 639, 300}, kGround);
    // The press shows for 100 ms, so a picture at 50 ms falls in the middle of it. Enter comes at
    // 150, after the step is done.
    headless::watch(50);
    headless::press(kDown);
    headless::press(13, 150);
    char result[kComboTextMax + 1];
    ComboBox(kCx, kCy, kCw, three.data(), 3, result);
    EXPECT_STREQ(result, "Green");
    const auto& pressed = headless::picture_at(50);
    ASSERT_FALSE(pressed.empty());
    // During the press the down button's bevel is sunken, the first item and
    // the old arrows still shown.
    const int left = kCx + kCw - 15;
    auto at = [&](int px, int py) { return pressed[static_cast<size_t>(py) * kScreenWidth + px]; };
    // The colours are those of a raised button swapped. The top-right and bottom-left corners,
    // where the two colours meet, are left out of all four runs.
    for (int d = 0; d < 15; ++d) {
        EXPECT_EQ(at(left + d, kCy), 0) << "top edge " << d;
        EXPECT_EQ(at(left + 1 + d, kCy + 12), 15) << "bottom edge " << d;
    }
    for (int d = 0; d < 12; ++d) {
        EXPECT_EQ(at(left, kCy + d), 0) << "left edge " << d;
        EXPECT_EQ(at(kCx + kCw, kCy + 1 + d), 15) << "right edge " << d;
    }
    const headless::Picture during = pressed;  // TextPixels draws on the surface, not on it
    const Offsets red = TextPixels("Red");
    ASSERT_FALSE(red.empty());
    for (auto [dx, dy] : red)
        EXPECT_EQ(during[static_cast<size_t>(kCy + 3 + dy) * kScreenWidth + kCx + 5 + dx], 0);
}

// The buffer has room for kComboTextMax characters and the terminator. The test needs an item at
// least that long, so the 120 here must not fall below kComboTextMax.
TEST_F(ControlsTest, ComboBoxCutsALongItemToItsResultBuffer) {
    const std::string long_item(120, 'x');
    const char* items[] = {long_item.c_str()};
    headless::press(13);
    char result[kComboTextMax + 1];
    ComboBox(kCx, kCy, kCw, items, 1, result);
    EXPECT_EQ(std::string(result), std::string(kComboTextMax, 'x'));
}

namespace {

using Lines = std::vector<std::string>;

// What the spinner at (kCx, kCy) says as it opens on a page of `items`; its
// area is said only the first time, as a later page lies where it was.
Lines ListOpens(const std::string& title, const std::vector<std::string>& items,
                bool first = true) {
    Lines said = {"popup \"" + title + "\""};
    // The spinner's frame as left, top, right, bottom: 100 - 1, 200 - 1, 99 + 122 and 199 + 14.
    if (first) said.push_back("area 99 199 221 213");
    // Numbers start again at 0 on each page, so item 17 of a longer list is control 0 of the
    // second page.
    for (size_t i = 0; i < items.size(); ++i)
        said.push_back("control " + std::to_string(i) + " choice \"Item\" = \"" + items[i] + "\"");
    return said;
}

Lines Join(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::string Shown(const Lines& lines) {
    std::string out;
    for (const std::string& line : lines) out += "  " + line + "\n";
    return out;
}

}  // namespace

TEST_F(ControlsTest, ComboBoxSaysItsItemsAndWhatWasPicked) {
    const std::vector<const char*> three = {"Red", "Green", "Blue"};
    const Lines three_opens = ListOpens("List", {"Red", "Green", "Blue"});
    // Eighteen items: two pages, of sixteen and of two.
    std::vector<std::string> names;
    for (int i = 1; i <= 18; ++i) names.push_back("Item " + std::to_string(i));
    std::vector<const char*> eighteen;
    // These pointers lead into the strings of `names`, so that vector must be complete by now and
    // stay unchanged while the cases run.
    for (const std::string& n : names) eighteen.push_back(n.c_str());
    const std::vector<std::string> page1(names.begin(), names.begin() + 16);
    const std::vector<std::string> page2(names.begin() + 16, names.end());
    // Sixteen Downs from item 1 land on item 17, the first of the second page.
    std::vector<int> to_17(16, kDown);
    // Copied before Enter is added to to_17 below; otherwise this run would end on item 17 and
    // never step back.
    std::vector<int> to_17_and_back = to_17;
    to_17_and_back.insert(to_17_and_back.end(), {kUp, 13});
    to_17.push_back(13);
    // Fifteen steps stay on the first page, giving focus 1 to 15. The sixteenth turns the page and
    // is heard as a new popup with focus 0.
    Lines steps_to_16;
    for (int i = 1; i < 16; ++i) steps_to_16.push_back("focus " + std::to_string(i));

    const struct {
        const char* name;
        std::vector<const char*> items;
        std::vector<int> keys;
        Lines said;
    } cases[] = {
        {"an empty list says nothing", {}, {}, {}},
        {"Enter at once",
         three,
         {13},
         Join({three_opens, {"focus 0", "popup end", "say \"Picked Red\""}})},
        {"steps past either end and other keys say nothing new",
         three,
         {kUp, 'a', 27, kDown, kDown, kDown, Ext(59), 13},
         Join(
             {three_opens, {"focus 0", "focus 1", "focus 2", "popup end", "say \"Picked Blue\""}})},
        {"Down then Up",
         three,
         {kDown, kUp, 13},
         Join({three_opens, {"focus 0", "focus 1", "focus 0", "popup end", "say \"Picked Red\""}})},
        {"a step onto the second page says that page", eighteen, to_17,
         Join({ListOpens("List, items 1 to 16 of 18", page1),
               {"focus 0"},
               steps_to_16,
               {"popup end"},
               ListOpens("List, items 17 to 18 of 18", page2, false),
               {"focus 0", "popup end", "say \"Picked Item 17\""}})},
        {"and a step back says the first page again", eighteen, to_17_and_back,
         Join({ListOpens("List, items 1 to 16 of 18", page1),
               {"focus 0"},
               steps_to_16,
               {"popup end"},
               ListOpens("List, items 17 to 18 of 18", page2, false),
               {"focus 0", "popup end"},
               ListOpens("List, items 1 to 16 of 18", page1, false),
               {"focus 15", "popup end", "say \"Picked Item 16\""}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(support::Case(c.name).With("keys", c.keys.size()));
        // The words are compared as a whole, so each case starts graphics and the script anew
        // instead of adding to what the case before said.
        closegraph();
        headless::reset();
        int driver = DETECT, mode;
        initgraph(&driver, &mode, "");
        for (int k : c.keys) headless::press(k);
        char result[kComboTextMax + 1];
        ComboBox(kCx, kCy, kCw, c.items.data(), static_cast<int>(c.items.size()), result);
        // Compares order and number too: a repeated focus line, as after a Down on the last item,
        // would fail.
        EXPECT_EQ(headless::words(), c.said) << "said:\n"
                                             << Shown(headless::words()) << "expected:\n"
                                             << Shown(c.said);
    }
}

namespace {

// The colour changes by 1 for a step right and by 5 for a step down, modulo 16, so a background
// put back one pixel off in either direction is noticed.
void PaintPattern() {
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) putpixel(x, y, (x + 5 * y) % 16);
}

// The pop-up's "!" is drawn with its top at y 192, three rows above the
// rectangle it saves (from y 195): those rows are not put back.
const Rect kBangAboveSaved = {175, 192, 475, 194};

}  // namespace

TEST_F(ControlsTest, ErrMsgBeepsWaitsAndPutsTheScreenBack) {
    PaintPattern();
    const auto before = Snapshot();
    // 300 ms lies after the beep, which ends at 100, and before the key at 500, so the picture
    // shows the pop-up while it waits.
    headless::watch(300);
    headless::press('x', 500);
    ErrMsg("cMenu.scr", "not found, Menu.c not written");
    EXPECT_EQ(headless::now(), 500u);
    // A beep is two entries: 100 Hz switched on at 0 ms, then 0 Hz at 100 ms, which is the sound
    // switched off.
    ASSERT_EQ(headless::tones().size(), 2u);
    EXPECT_EQ(headless::tones()[0].at_ms, 0u);
    EXPECT_EQ(headless::tones()[0].hz, 100u);
    EXPECT_EQ(headless::tones()[1].at_ms, 100u);
    EXPECT_EQ(headless::tones()[1].hz, 0u);
    EXPECT_EQ(DiffOutside(before, Snapshot(), {kBangAboveSaved}), "");
    // The drawing colour is not put back with the pixels: the caller is left with white.
    EXPECT_EQ(getcolor(), 15);

    const auto& open = headless::picture_at(300);
    ASSERT_FALSE(open.empty());
    // Looks at the open pop-up from outside: beyond the saved rectangle and the three rows of the
    // "!", nothing may be drawn.
    EXPECT_EQ(DiffOutside(before, open, {{175, 195, 475, 255}, kBangAboveSaved}), "");
    auto at = [&](int px, int py) {
        return int(open[static_cast<size_t>(py) * kScreenWidth + px]);
    };
    // PaintPattern's formula again, for places the pop-up must leave alone: (470, 200) gives 1470
    // % 16 = 14 and (180, 250) gives 1430 % 16 = 6.
    const auto ground = [](int px, int py) { return (px + 5 * py) % 16; };
    // The frame ends at (465, 245) and the shadow at (475, 255), ten pixels further both ways. The
    // frame is expected on top where they overlap, and the background shows in the two gaps the
    // shadow does not reach.
    const struct {
        int x, y, color;
        const char* what;
    } seen[] = {
        {175, 195, 15, "frame's top-left"},
        {175, 244, 15, "frame's left edge"},
        {465, 220, 15, "frame's right edge over the shadow"},
        {300, 245, 15, "frame's bottom edge over the shadow"},
        {464, 244, 4, "panel's bottom-right"},
        {180, 240, 4, "panel"},
        {470, 250, 0, "shadow"},
        {475, 255, 0, "shadow's far corner"},
        {470, 200, ground(470, 200), "gap beside the panel"},
        {180, 250, ground(180, 250), "gap under the panel"},
    };
    for (const auto& s : seen) EXPECT_EQ(at(s.x, s.y), s.color) << s.what;
}

// Thirty characters of 8 pixels from x 220 end at x 459. The panel runs to x 464 before its frame,
// so five columns have to stay red.
TEST_F(ControlsTest, ErrMsgLinesOf30CharactersEndInsideThePanel) {
    const std::string line(30, 'W');
    const Offsets lit = TextPixels(line.c_str());
    headless::watch(50);
    headless::press(13, 200);
    ErrMsg(line.c_str(), line.c_str());
    const auto& open = headless::picture_at(50);
    ASSERT_FALSE(open.empty());
    int rightmost = 0;
    for (auto [dx, dy] : lit) {
        rightmost = std::max(rightmost, 220 + dx);
        // The tops of the two text lines; both hold the same text, so one set of offsets checks
        // both.
        for (int top : {205, 217})
            EXPECT_EQ(open[static_cast<size_t>(top + dy) * kScreenWidth + 220 + dx], 15);
    }
    EXPECT_LE(rightmost, 459);
    // Rows 205 to 224 span both lines, as the second starts at 217 and is 8 rows high.
    for (int py = 205; py <= 224; ++py)
        for (int px = 460; px <= 464; ++px)
            EXPECT_EQ(open[static_cast<size_t>(py) * kScreenWidth + px], 4) << px << ", " << py;
}

// A key already waiting does not cut the beep short: the pop-up still lasts its 100 ms, then takes
// that key without waiting for another.
TEST_F(ControlsTest, ErrMsgWithAKeyWaitingClosesAfterTheBeep) {
    const struct {
        const char* name;
        int key;
        // An extended key is read as two codes, 0 and then its scan code. ErrMsg takes one code,
        // so after an Up arrow the 72 stays for the caller.
        int left_waiting;  // the code the next getch gives, or -1
    } cases[] = {{"plain key", 'q', -1}, {"extended key", kUp, 72}};
    for (const auto& c : cases) {
        SCOPED_TRACE(support::Case(c.name));
        headless::reset();
        PaintPattern();
        const auto before = Snapshot();
        headless::press(c.key);
        ErrMsg("one", "two");
        EXPECT_EQ(headless::now(), 100u);
        EXPECT_EQ(DiffOutside(before, Snapshot(), {kBangAboveSaved}), "");
        if (c.left_waiting < 0) {
            EXPECT_EQ(kbhit(), 0);
        } else {
            // Fatal, so that getch below is not called with no key waiting.
            ASSERT_NE(kbhit(), 0);
            EXPECT_EQ(getch(), c.left_waiting);
        }
    }
}
