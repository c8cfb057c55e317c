// The menu preview: its fixed parts at their pixels, the centring rule for
// the three user texts, and each redraw set touching nothing but its parts.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "case.h"
#include "designer_test.h"

namespace {

class PreviewTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        InitDataStruc();
    }
    // The full drawing, on a screen of one colour (the design screen draws
    // its form between the halves; the two do not overlap).
    static void DrawPreview(int ground = 2) {
        ClearScreen(ground);
        DrawPreviewUpper();
        DrawPreviewLower();
    }
};

TEST_F(PreviewTest, FixedPartsWithTheDefaultsAtTheirPixels) {
    DrawPreview();
    struct Case {
        const char* what;
        int x, y, color;
    };
    const Case cases[] = {
        {"frame face", 425, 255, 7},
        {"frame face, lower right", 595, 405, 7},
        {"frame edge top-left corner: first colour", 420, 250, 15},
        {"frame edge top", 500, 250, 15},
        {"frame edge left", 420, 300, 15},
        {"frame edge top-right corner: second colour", 600, 250, 0},
        {"frame edge bottom-left corner: second colour", 420, 410, 0},
        {"frame edge bottom", 500, 410, 0},
        {"frame edge right", 600, 300, 0},
        {"outside the frame", 601, 300, 2},
        {"screen edge top", 445, 269, 0},
        {"screen edge left, over the background's first column", 439, 300, 0},
        {"screen edge top-left corner", 439, 269, 0},
        {"screen edge bottom", 500, 391, 15},
        {"screen edge right", 581, 300, 15},
        {"screen edge top-right corner", 581, 269, 15},
        {"screen edge bottom-left corner", 439, 391, 15},
        {"frame margin right of the screen", 582, 300, 7},
        {"background", 445, 280, 8},
        {"background, last row", 445, 382, 8},
        {"background, last column", 580, 300, 8},
        {"top bar", 445, 272, 7},
        {"top bar, right end", 580, 277, 7},
        {"bottom bar", 445, 385, 7},
        {"bottom bar, right end", 580, 390, 7},
        {"indicator outline", 560, 395, 0},
        {"indicator outline, far corner", 566, 398, 0},
        {"indicator face", 561, 396, 10},
        {"indicator face", 565, 397, 10},
        {"left of the indicator", 559, 396, 7},
        {"menu panel top-left", 462, 290, 9},
        {"menu panel bottom-right", 562, 368, 9},
        {"menu panel shadow, right strip", 563, 295, 0},
        {"menu panel shadow, far corner", 567, 373, 0},
        {"menu panel shadow, bottom strip", 467, 369, 0},
        {"background left of the shadow", 466, 369, 8},
        {"background above the shadow", 563, 294, 8},
        {"background right of the shadow", 568, 373, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getpixel(c.x, c.y), c.color) << c.what << " (" << c.x << ", " << c.y << ")";
}

TEST(PreviewTextX, CentresOnFiveFifteenAtFourPixelsACharacter) {
    const struct {
        int length, x;
    } cases[] = {{0, 515}, {18, 479}, {19, 477}, {25, 465}, {28, 459}, {33, 449}};
    for (const auto& c : cases) EXPECT_EQ(PreviewTextX(c.length), c.x) << c.length;
}

// The pixels of `text` drawn alone at (x, y) in the preview style, on a
// cleared screen: what the preview must show for it. Clears the screen.
std::set<Pixel> ReferenceText(const char* text, int x, int y, int color, const Rect& area) {
    ClearScreen(0);
    settextstyle(SMALL_FONT, HORIZ_DIR, 2);
    setcolor(color);
    outtextxy(x, y, text);
    return PixelsOf(area, color);
}

// Colours that no other part of the preview has: yellow for the border
// texts, light magenta for the menu lines and the prompt.
void UseTellingTextColours() {
    ScrItem.borderTextColor = 14;
    ScrItem.menuTextColor = 13;
}

// Rows where only the title, the prompt or the author has its colour.
constexpr Rect kTitleRows = {440, 262, 639, 286};
constexpr Rect kPromptRows = {440, 352, 639, 381};
constexpr Rect kAuthorRows = {440, 375, 639, 398};

// A text of the preview must be exactly the pixels that the same text drawn
// alone at its expected corner gives.
TEST_F(PreviewTest, UserTextsStartWhereTheCentringRulePutsThem) {
    const std::string thirtyThree(33, 'a'), twentyFive(25, 'e');
    struct Case {
        const char* what;
        char* field;
        std::string text;  // empty: the default
        int x, y, color;
        Rect area;
    };
    const Case cases[] = {
        {"default title", ScrItem.title, "", 479, 269, 14, kTitleRows},
        {"default prompt", ScrItem.prompt, "", 477, 355, 13, kPromptRows},
        {"default author", ScrItem.author, "", 459, 382, 14, kAuthorRows},
        {"33-character title", ScrItem.title, thirtyThree, 449, 269, 14, kTitleRows},
        {"33-character author", ScrItem.author, thirtyThree, 449, 382, 14, kAuthorRows},
        {"25-character prompt", ScrItem.prompt, twentyFive, 465, 355, 13, kPromptRows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(support::Case(c.what));
        InitDataStruc();
        if (!c.text.empty()) std::strcpy(c.field, c.text.c_str());
        const auto expected = ReferenceText(c.field, c.x, c.y, c.color, c.area);
        ASSERT_FALSE(expected.empty()) << "the reference text drew nothing";
        UseTellingTextColours();
        DrawPreview();
        EXPECT_EQ(PixelsOf(c.area, c.color), expected);
    }
}

TEST_F(PreviewTest, EmptyTextsDrawNothing) {
    ScrItem.title[0] = '\0';
    ScrItem.author[0] = '\0';
    ScrItem.prompt[0] = '\0';
    UseTellingTextColours();
    DrawPreview();
    EXPECT_EQ(CountColor({420, 250, 600, 410}, 14), 0) << "title or author drawn";
    EXPECT_EQ(CountColor(kPromptRows, 13), 0) << "prompt drawn";
    // The bar is whole: no title on it, and an emptied title after an edit
    // leaves the refilled bar bare too.
    EXPECT_EQ(CountColor(kTopBar, 7), 141 * 8);
    InitDataStruc();
    UseTellingTextColours();
    DrawPreview();
    ScrItem.title[0] = '\0';
    RedrawAfterTitle();
    EXPECT_EQ(CountColor(kTopBar, 7), 141 * 8);
}

// Each redraw set changes pixels only inside its own parts, and shows the
// edited value: a new text exactly as drawn alone, a new colour in its part.
TEST_F(PreviewTest, EachRedrawSetTouchesOnlyItsOwnParts) {
    struct Case {
        const char* field;
        void (*edit)();
        void (*redraw)();
        Rect probe;
        int probeColor;
        const char* text;  // the edited text shown in `probe`, or null
        int textY;
    };
    const Case cases[] = {
        {"title", [] { std::strcpy(ScrItem.title, "Ledger"); }, RedrawAfterTitle,
         TextBand(kTitleTextY), 14, "Ledger", kTitleTextY},
        {"author", [] { std::strcpy(ScrItem.author, "Ann"); }, RedrawAfterAuthor,
         TextBand(kAuthorTextY), 14, "Ann", kAuthorTextY},
        {"prompt", [] { std::strcpy(ScrItem.prompt, "Pick:"); }, RedrawAfterPrompt, kPromptRows, 13,
         "Pick:", kPromptTextY},
        {"backColor",
         [] { ScrItem.backColor = 1; },
         RedrawAfterBackColor,
         {440, 278, 450, 285},
         1,
         nullptr,
         0},
        {"borderColor",
         [] { ScrItem.borderColor = 3; },
         RedrawAfterBorderColor,
         {440, 270, 445, 277},
         3,
         nullptr,
         0},
        {"borderTextColor", [] { ScrItem.borderTextColor = 12; }, RedrawAfterBorderTextColor,
         kTitleRows, 12, nullptr, 0},
        {"menuColor",
         [] { ScrItem.menuColor = 4; },
         RedrawAfterMenuColor,
         {462, 290, 466, 294},
         4,
         nullptr,
         0},
        {"menuTextColor", [] { ScrItem.menuTextColor = 11; }, RedrawAfterMenuTextColor, kPromptRows,
         11, nullptr, 0},
    };
    int field = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(support::Case(c.field));
        InitDataStruc();
        UseTellingTextColours();
        DrawPreview();
        const headless::Picture before = Snapshot();
        c.edit();
        const std::vector<Rect> parts = RedrawParts(field++);
        c.redraw();
        EXPECT_EQ(DiffOutside(before, Snapshot(), parts), "");
        const auto shown = PixelsOf(c.probe, c.probeColor);
        EXPECT_FALSE(shown.empty()) << "the edited value is not shown";
        if (c.text) {
            const int x = PreviewTextX(int(std::strlen(c.text)));
            EXPECT_EQ(shown, ReferenceText(c.text, x, c.textY, c.probeColor, c.probe));
        }
    }
}

// Redrawn over itself in place, a text takes the new colour and keeps no
// pixel of the old one.
TEST_F(PreviewTest, TextsChangeColourInPlace) {
    UseTellingTextColours();
    DrawPreview();
    const auto title = PixelsOf(kTitleRows, 14);
    ASSERT_FALSE(title.empty()) << "no title drawn";
    ScrItem.borderTextColor = 12;
    RedrawAfterBorderTextColor();
    EXPECT_EQ(CountColor(kTitleRows, 14), 0) << "old title colour left";
    EXPECT_EQ(PixelsOf(kTitleRows, 12), title);

    const auto lines = PixelsOf(kMenuPanelAndShadow, 13);
    ASSERT_FALSE(lines.empty()) << "no menu lines drawn";
    ScrItem.menuTextColor = 11;
    RedrawAfterMenuTextColor();
    EXPECT_EQ(CountColor(kMenuPanelAndShadow, 13), 0) << "old menu text colour left";
    EXPECT_EQ(PixelsOf(kMenuPanelAndShadow, 11), lines);
}

// Texts that reach as far as a preview text can: above the bar (an accented
// capital, brackets), below it (descenders) and past the screen's right edge
// (wide letters). The title and author have 33 characters, the prompt 25.
constexpr char kWideTitle[] = "[\x90] gjpqy WWWWWWWWWWWWWWWWWWWWWWW";
constexpr char kWideAuthor[] = "(J\x81rgen) {M\x81ller} WWWWWWWWWWWWWWW";
constexpr char kWidePrompt[] = "[\x90]WWWWWWWWWWWWWWWWWWWWWW";
static_assert(sizeof kWideTitle == kTitleMax + 1 && sizeof kWideAuthor == kAuthorMax + 1 &&
              sizeof kWidePrompt == kPromptMax + 1);

void WideTexts() {
    std::strcpy(ScrItem.title, kWideTitle);
    std::strcpy(ScrItem.author, kWideAuthor);
    std::strcpy(ScrItem.prompt, kWidePrompt);
}

// After any redraw set the preview is exactly what a full drawing of the
// same record shows: no pixel of a replaced text, nor of a text whose top
// rows a refill took, is left.
TEST_F(PreviewTest, EveryRedrawSetLeavesWhatAFullDrawingShows) {
    struct Case {
        const char* what;
        void (*before)();  // the record drawn in full before the edit
        void (*edit)();
        void (*redraw)();
    };
    const auto defaults = [] {};
    const Case cases[] = {
        {"default title shortened", defaults, [] { std::strcpy(ScrItem.title, "Hi"); },
         RedrawAfterTitle},
        {"wide title shortened", WideTexts, [] { std::strcpy(ScrItem.title, "Hi"); },
         RedrawAfterTitle},
        {"wide title emptied", WideTexts, [] { ScrItem.title[0] = '\0'; }, RedrawAfterTitle},
        {"default author shortened", defaults, [] { std::strcpy(ScrItem.author, "Ann"); },
         RedrawAfterAuthor},
        {"wide author shortened", WideTexts, [] { std::strcpy(ScrItem.author, "Ann"); },
         RedrawAfterAuthor},
        {"default prompt edited", defaults, [] { std::strcpy(ScrItem.prompt, "Choice"); },
         RedrawAfterPrompt},
        {"wide prompt shortened", WideTexts, [] { std::strcpy(ScrItem.prompt, "Pick:"); },
         RedrawAfterPrompt},
        {"background colour", WideTexts, [] { ScrItem.backColor = 1; }, RedrawAfterBackColor},
        {"border colour", WideTexts, [] { ScrItem.borderColor = 3; }, RedrawAfterBorderColor},
        {"border text colour", WideTexts, [] { ScrItem.borderTextColor = 12; },
         RedrawAfterBorderTextColor},
        {"menu colour", WideTexts, [] { ScrItem.menuColor = 4; }, RedrawAfterMenuColor},
        {"menu text colour", WideTexts, [] { ScrItem.menuTextColor = 11; },
         RedrawAfterMenuTextColor},
    };
    // Everything but the preview's frame, (420, 250) to (600, 410).
    const std::vector<Rect> outsidePreview = {
        {0, 0, 639, 249}, {0, 411, 639, 479}, {0, 250, 419, 410}, {601, 250, 639, 410}};
    for (const Case& c : cases) {
        SCOPED_TRACE(support::Case(c.what));
        // The full drawing of the record as it is after the edit.
        InitDataStruc();
        UseTellingTextColours();
        c.before();
        c.edit();
        DrawPreview(4);
        const headless::Picture full = Snapshot();
        // The record before the edit in full, then the edit's redraw set.
        InitDataStruc();
        UseTellingTextColours();
        c.before();
        DrawPreview();
        c.edit();
        c.redraw();
        const std::string diff = DiffOutside(full, Snapshot(), outsidePreview);
        if (!diff.empty()) SavePicture(std::string("-") + c.what);
        EXPECT_EQ(diff, "") << "title \"" << ScrItem.title << "\", author \"" << ScrItem.author
                            << "\", prompt \"" << ScrItem.prompt << "\"";
    }
}

}  // namespace
