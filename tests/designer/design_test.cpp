// The design screen in scripted sessions on the virtual clock: the marker's
// places, blink and type-ahead, the results, ignored keys, and edits that
// change exactly their field and its preview parts.
#include "design.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "case.h"
#include "designer_test.h"
#include "key_codes.h"
#include "toolkit.h"

namespace {

using support::Ext;
using support::kAltN;
using support::kDown;
using support::kEnter;
using support::kEsc;
using support::kLeft;
using support::kRight;
using support::kUp;
constexpr int kMagenta = 5, kYellow = 14, kBlack = 0;

// Where the marker of each field is drawn: x 95, and these rows (the form's
// field table), written out rather than taken from the program's formula.
constexpr int kMarkerLeft = 95;
constexpr int kMarkerRows[kDesignFields] = {145, 165, 185, 215, 234, 253, 272, 291};

Rect MarkerCell(int field) {
    const int top = kMarkerRows[field];
    return {kMarkerLeft, top, kMarkerLeft + 7, top + 7};
}

// Where the 8 x 8 glyph of the marker sets pixels, as offsets in its cell.
std::set<Pixel> MarkerGlyph() {
    ClearScreen(0);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 0);
    setcolor(1);
    outtextxy(0, 0, "\x10");
    return PixelsOf({0, 0, 7, 7}, 1);
}

// What a picture shows at the marker's place of a field: the one colour of
// all the glyph's pixels, or -1 when they differ; the rest of the cell must
// be the panel's magenta.
int MarkerColour(const headless::Picture& picture, int field, const std::set<Pixel>& glyph) {
    const Rect cell = MarkerCell(field);
    int colour = -2;
    for (int dy = 0; dy < 8; ++dy) {
        for (int dx = 0; dx < 8; ++dx) {
            const int c = picture[size_t(cell.top + dy) * kScreenWidth + cell.left + dx];
            if (!glyph.count({dx, dy})) {
                if (c != kMagenta) return -1;
            } else if (colour == -2) {
                colour = c;
            } else if (c != colour) {
                return -1;
            }
        }
    }
    return colour;
}

// Every field's marker place in a picture, as "field: colour" for failure
// messages and comparisons.
std::string MarkerColumn(const headless::Picture& picture, const std::set<Pixel>& glyph) {
    std::string out;
    for (int i = 0; i < kDesignFields; ++i)
        out += std::to_string(i) + ":" + std::to_string(MarkerColour(picture, i, glyph)) + " ";
    return out;
}
std::string ExpectColumn(int field, int colour) {
    std::string out;
    for (int i = 0; i < kDesignFields; ++i)
        out += std::to_string(i) + ":" + std::to_string(i == field ? colour : kMagenta) + " ";
    return out;
}

class DesignTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        glyph_ = MarkerGlyph();
    }
    // One session on a black screen: the keys, waiting from the start, then
    // the design screen's result.
    static int Session(const std::vector<int>& keys) {
        ClearScreen(0);
        PressKeys(keys);
        return ScrDesign();
    }
    // The screen that Esc straight away leaves: the form as first drawn.
    static headless::Picture Untouched() {
        EXPECT_EQ(Session({kEsc}), 0);
        return Snapshot();
    }
    static void ExpectRecordAtDefaults() {
        const MenuSpec now = ScrItem;
        InitDataStruc();
        EXPECT_EQ(now.menuColor, ScrItem.menuColor);
        EXPECT_EQ(now.menuTextColor, ScrItem.menuTextColor);
        EXPECT_EQ(now.borderColor, ScrItem.borderColor);
        EXPECT_EQ(now.borderTextColor, ScrItem.borderTextColor);
        EXPECT_EQ(now.backColor, ScrItem.backColor);
        EXPECT_STREQ(now.title, ScrItem.title);
        EXPECT_STREQ(now.author, ScrItem.author);
        EXPECT_STREQ(now.prompt, ScrItem.prompt);
    }
    std::set<Pixel> glyph_;
};

TEST_F(DesignTest, MarkerPlacesAreThoseOfTheFieldTable) {
    EXPECT_EQ(kMarkerX, kMarkerLeft);
    for (int i = 0; i < kDesignFields; ++i) EXPECT_EQ(MarkerY(i), kMarkerRows[i]) << "field " << i;
}

// The marker blinks yellow where the moves end and nowhere else.
TEST_F(DesignTest, ArrowsMoveTheMarkerAndWrapAround) {
    struct Case {
        const char* what;
        std::vector<int> keys;
        int field;
    };
    std::vector<Case> cases = {
        {"start", {}, 0},
        {"Up from the title wraps to Menu Text Color", {kUp}, 7},
        {"Up, then Down wraps back", {kUp, kDown}, 0},
        {"eight Downs come round", std::vector<int>(8, kDown), 0},
        {"two Ups", {kUp, kUp}, 6},
    };
    for (int i = 1; i < kDesignFields; ++i)
        cases.push_back({"Downs", std::vector<int>(size_t(i), kDown), i});
    for (const Case& c : cases) {
        SCOPED_TRACE(support::Case(c.what).With("keys", c.keys.size()));
        const uint32_t t = headless::now();
        headless::watch(t + 100);
        ClearScreen(0);
        PressKeys(c.keys);
        headless::press(kEsc, t + 1000);
        EXPECT_EQ(ScrDesign(), 0);
        EXPECT_EQ(MarkerColumn(headless::picture_at(t + 100), glyph_),
                  ExpectColumn(c.field, kYellow));
    }
}

TEST_F(DesignTest, MarkerIsYellowFor200AndBlackFor150Milliseconds) {
    struct Case {
        uint32_t at;
        int colour;
    };
    const Case cases[] = {{0, kYellow},   {199, kYellow}, {200, kBlack},  {349, kBlack},
                          {350, kYellow}, {549, kYellow}, {550, kBlack},  {699, kBlack},
                          {700, kYellow}, {1000, kBlack}, {1050, kYellow}};
    for (const Case& c : cases) headless::watch(c.at);
    headless::press(kEsc, 1200);
    EXPECT_EQ(ScrDesign(), 0);
    for (const Case& c : cases)
        EXPECT_EQ(MarkerColumn(headless::picture_at(c.at), glyph_), ExpectColumn(0, c.colour))
            << "at " << c.at << " ms";
    // A key in a pause is acted on at its end: Esc at 1200, in the yellow
    // pause from 1050, ends the screen at 1250.
    EXPECT_EQ(headless::now(), 1250u);
}

// A Down pressed during a pause moves the marker when that pause ends.
TEST_F(DesignTest, KeyInAPauseIsNoticedAtItsEnd) {
    struct Case {
        uint32_t pressed, moved;
    };
    const Case cases[] = {{100, 200}, {200, 200}, {250, 350}, {360, 550}};
    for (const Case& c : cases) {
        SCOPED_TRACE(support::Case().With("Down at ms", c.pressed));
        headless::reset();
        headless::watch(c.moved - 1);
        headless::watch(c.moved);
        ClearScreen(0);
        headless::press(kDown, c.pressed);
        headless::press(kEsc, c.moved + 1000);
        EXPECT_EQ(ScrDesign(), 0);
        EXPECT_EQ(MarkerColour(headless::picture_at(c.moved - 1), 1, glyph_), kMagenta);
        EXPECT_EQ(MarkerColumn(headless::picture_at(c.moved), glyph_), ExpectColumn(1, kYellow));
    }
}

// Three Downs waiting: no pass pauses before the marker reaches field 3, so
// at 0 ms it is already yellow there and nowhere else.
TEST_F(DesignTest, TypeAheadMovesWithoutBlinking) {
    headless::watch(0);
    headless::watch(250);
    PressKeys({kDown, kDown, kDown});
    headless::press(kEsc, 1000);
    EXPECT_EQ(ScrDesign(), 0);
    EXPECT_EQ(MarkerColumn(headless::picture_at(0), glyph_), ExpectColumn(3, kYellow));
    EXPECT_EQ(MarkerColumn(headless::picture_at(250), glyph_), ExpectColumn(3, kBlack));
}

TEST_F(DesignTest, EscAndAltNEndTheScreenAtOnce) {
    const struct {
        const char* what;
        std::vector<int> keys;
        int result;
    } cases[] = {
        {"Esc", {kEsc}, 0},
        {"Alt+N", {kAltN}, 1},
        {"Esc after an edit", {kEnter, 'x', kEnter, kEsc}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(support::Case(c.what));
        headless::reset();
        EXPECT_EQ(Session(c.keys), c.result);
        EXPECT_EQ(headless::keys_left(), 0);
        // Ending erased the marker; with the key waiting it was never drawn.
        EXPECT_EQ(MarkerColumn(Snapshot(), glyph_), ExpectColumn(-1, kMagenta));
    }
    // No pause was taken at all: the first key was waiting.
    headless::reset();
    EXPECT_EQ(Session({kEsc}), 0);
    EXPECT_EQ(headless::now(), 0u);
}

TEST_F(DesignTest, KeysOutsideTheTableDoNothing) {
    const headless::Picture untouched = Untouched();
    const struct {
        const char* what;
        int key;
    } cases[] = {
        {"Tab", 9},        {"letter a", 'a'}, {"letter N", 'N'}, {"digit 7", '7'},
        {"Backspace", 8},  {"Ctrl+A", 1},     {"Left", kLeft},   {"Right", kRight},
        {"F1", Ext(59)},   {"F10", Ext(68)},  {"Home", Ext(71)}, {"Alt+X", Ext(45)},
        {"code 255", 255}, {"Ctrl+Z", 26},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(support::Case(c.what));
        EXPECT_EQ(Session({c.key, kEsc}), 0);
        ExpectRecordAtDefaults();
        EXPECT_EQ(DiffOutside(untouched, Snapshot()), "");
    }
}

// An edit abandoned with Esc, in the line editor or the picker, leaves the
// record and the whole screen as they were: after a text edit the field is
// drawn again from the record, so what was typed does not stay on it.
TEST_F(DesignTest, AbandonedEditsLeaveRecordAndScreen) {
    const headless::Picture untouched = Untouched();
    for (int field = 0; field < kDesignFields; ++field) {
        SCOPED_TRACE(support::Case().With("field", field));
        std::vector<int> keys(size_t(field), kDown);
        keys.push_back(kEnter);
        if (field < 3) {
            keys.insert(keys.end(), {8, 'X', 'Y', 'Z', kEsc});
        } else {
            keys.insert(keys.end(), {kDown, kRight, kEsc});
        }
        keys.push_back(kEsc);
        EXPECT_EQ(Session(keys), 0);
        ExpectRecordAtDefaults();
        // An abandoned text edit still applies the redraw set, which draws
        // the unchanged record again exactly as it was.
        EXPECT_EQ(DiffOutside(untouched, Snapshot()), "");
        if (field == 2) {
            const Rect promptRows = {440, 352, 580, 381};
            EXPECT_EQ(PixelsOf(untouched, promptRows, 15), PixelsOf(promptRows, 15))
                << "the prompt shown is not the record's";
        }
    }
}

// A kept edit changes the record, the field's text box or swatch and the
// preview parts of its redraw set, and not one pixel else.
TEST_F(DesignTest, KeptEditsChangeTheirFieldAndItsPreviewParts) {
    const headless::Picture untouched = Untouched();
    struct Case {
        const char* what;
        std::vector<int> edit;  // after Enter on the field
        Rect widget;            // text box with its frame, or swatch
        bool (*kept)();
    };
    const Case cases[] = {
        {"title",
         {'!', kEnter},
         {234, 142, 509, 156},
         [] { return std::strcmp(ScrItem.title, "A Skeleton Program!") == 0; }},
        {"author",
         {'!', kEnter},
         {234, 163, 509, 177},
         [] { return std::strcmp(ScrItem.author, "Written with Zentrello v1.01!") == 0; }},
        {"prompt",
         {8, 8, kEnter},
         {234, 183, 444, 197},
         [] { return std::strcmp(ScrItem.prompt, "Enter your choice") == 0; }},
        {"backColor",
         {kRight, kEnter},
         {115, 214, 123, 222},
         [] { return ScrItem.backColor == 1; }},
        {"borderColor",
         {kDown, kEnter},
         {115, 232, 123, 240},
         [] { return ScrItem.borderColor == 4; }},
        {"borderTextColor",
         {kRight, kRight, kRight, ' '},
         {115, 253, 123, 261},
         [] { return ScrItem.borderTextColor == 3; }},
        {"menuColor",
         {kDown, kRight, ' '},
         {115, 271, 123, 279},
         [] { return ScrItem.menuColor == 5; }},
        {"menuTextColor",
         {kDown, kDown, kDown, ' '},
         {115, 289, 123, 297},
         [] { return ScrItem.menuTextColor == 12; }},
    };
    int field = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(support::Case(c.what));
        std::vector<int> keys(size_t(field), kDown);
        keys.push_back(kEnter);
        keys.insert(keys.end(), c.edit.begin(), c.edit.end());
        keys.push_back(kEsc);
        EXPECT_EQ(Session(keys), 0);
        EXPECT_TRUE(c.kept());
        std::vector<Rect> parts = RedrawParts(field);
        parts.push_back(c.widget);
        EXPECT_EQ(DiffOutside(untouched, Snapshot(), parts), "");
        if (field < 3) {
            // The field shows the record's text: drawing it again changes nothing.
            const char* texts[] = {ScrItem.title, ScrItem.author, ScrItem.prompt};
            const headless::Picture shown = Snapshot();
            settextstyle(DEFAULT_FONT, HORIZ_DIR, 0);  // RedrawParts set the preview's
            TextBox(c.widget.left + 1, c.widget.top + 1, c.widget.right - c.widget.left - 2, 12,
                    texts[field]);
            EXPECT_EQ(DiffOutside(shown, Snapshot()), "") << "text field";
        } else {
            const int colours[] = {ScrItem.backColor, ScrItem.borderColor, ScrItem.borderTextColor,
                                   ScrItem.menuColor, ScrItem.menuTextColor};
            EXPECT_EQ(getpixel(c.widget.left + 4, c.widget.top + 4), colours[field - 3])
                << "swatch";
            EXPECT_EQ(getpixel(c.widget.left, c.widget.top), kBlack) << "swatch border";
        }
        ++field;
    }
}

// Picking on Menu Color changes the record, the swatch and the preview's
// panel; Esc in the picker changes none of them.
TEST_F(DesignTest, MenuColorPickerEscAndChoice) {
    const std::vector<int> toMenuColor(6, kDown);
    std::vector<int> keys = toMenuColor;
    keys.insert(keys.end(), {kEnter, kRight, kRight, kEsc, kEsc});
    EXPECT_EQ(Session(keys), 0);
    EXPECT_EQ(ScrItem.menuColor, 9);
    EXPECT_EQ(getpixel(119, 275), 9) << "swatch";
    EXPECT_EQ(getpixel(464, 292), 9) << "preview panel";

    keys = toMenuColor;
    keys.insert(keys.end(), {kEnter, kRight, kRight, kEnter, kEsc});
    EXPECT_EQ(Session(keys), 0);
    EXPECT_EQ(ScrItem.menuColor, 2);
    EXPECT_EQ(getpixel(119, 275), 2) << "swatch";
    EXPECT_EQ(getpixel(464, 292), 2) << "preview panel";
    EXPECT_EQ(getpixel(565, 371), 0) << "panel shadow";
}

// Edits accumulate over one session, and Alt+N ends it with the record as
// the user left it.
TEST_F(DesignTest, OneSessionEditsSeveralFields) {
    EXPECT_EQ(
        Session(
            {kEnter, 8,     8,     8,      8,      8,      8,     8,      'T',
             'o',    'o',   'l',   kEnter,  // title
             kDown,  kDown, kDown, ' ',    kRight, kRight,
             kEnter,                                                            // backColor 2
             kUp,    ' ',   8,     8,      kEnter,                              // prompt
             kUp,    kUp,   kUp,   ' ',    kDown,  kDown,  kDown, kRight, ' ',  // menuTextColor 13
             kAltN}),
        1);
    EXPECT_STREQ(ScrItem.title, "A Skeleton Tool");
    EXPECT_STREQ(ScrItem.prompt, "Enter your choice");
    EXPECT_EQ(ScrItem.backColor, 2);
    EXPECT_EQ(ScrItem.menuTextColor, 13);
    EXPECT_EQ(ScrItem.menuColor, 9);
}

}  // namespace
