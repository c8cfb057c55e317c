// The menu preview, its steps and the redraw sets. Each step reads ScrItem at
// the moment it draws; nothing here remembers what was drawn before.
#include "preview.h"

#include <cstring>

#include "graphics.h"
#include "scritem.h"
#include "toolkit.h"

namespace {

// Every preview text is in this style; MenuText leaves it set, and the
// prompt of a redraw set relies on that.
void SetPreviewTextStyle() {
    settextstyle(SMALL_FONT, HORIZ_DIR, 2);
}

// Draws `text` centred on x 515 at row y, in the drawing colour and text
// style already in force. An empty text draws nothing.
void CentredText(const char* text, int y) {
    outtextxy(PreviewTextX(static_cast<int>(std::strlen(text))), y, text);
}

// The background between the bars, leaving the screen edge at x 439 alone.
void BackgroundRefill() {
    Win(440, 278, 140, 104, ScrItem.backColor);
}

void BorderTextStyleAndColour() {
    SetPreviewTextStyle();
    setcolor(ScrItem.borderTextColor);
}

// --- What lies under a text ----------------------------------------------
//
// A text of the preview style drawn at row y touches rows y - 2 (accents on
// capitals, brackets) to y + 6 (descenders), so it reaches past the bar or
// the background it stands on: the title onto the screen edge's row 269 and
// the frame's face above it, the author onto the background's last rows.
// Wide letters also run past the screen's right edge (x 581) across the
// frame's margin. Texts never start left of x 449. A text that is replaced
// by another therefore needs those rows drawn again under it, exactly as the
// full drawing leaves them, or its old pixels stay there.
constexpr int kTextRise = 2;
constexpr int kTextDrop = 6;

// The frame and the screen edge on rows top..bottom from x 440 to the
// frame's right edge, as the full drawing leaves them: the frame's face, its
// black right edge, and the screen edge's black top row and white right
// column where they cross these rows. The rows lie between 267 and 388, so
// never on the frame's or the screen's bottom edge. What lies inside the
// screen (bars, background, panel) is the caller's to draw again on top.
void FrameUnderText(int top, int bottom) {
    Win(440, top, 160, bottom - top, 7);
    setcolor(0);
    line(600, top, 600, bottom);
    if (top <= 269 && 269 <= bottom) line(440, 269, 580, 269);
    setcolor(15);
    line(581, top < 269 ? 269 : top, 581, bottom > 391 ? 391 : bottom);
}

// Under the title (rows 267-275): the frame above the screen, the screen
// edge's top row and the margin right of the bar; the set's PreviewTopBar
// draws the bar.
void GroundUnderTitle() {
    FrameUnderText(kTitleTextY - kTextRise, kTitleTextY + kTextDrop);
}

// Under the author (rows 380-388): the margin right of the background and
// the bar, and the background's last rows; the set's PreviewBottomBar draws
// the bar.
void GroundUnderAuthor() {
    const int top = kAuthorTextY - kTextRise;
    FrameUnderText(top, kAuthorTextY + kTextDrop);
    Win(440, top, 140, 382 - top, ScrItem.backColor);
}

// Under the prompt (rows 353-361): the margin right of the background. The
// background and the panel inside the screen are refilled by the set.
void GroundUnderPrompt() {
    FrameUnderText(kPromptTextY - kTextRise, kPromptTextY + kTextDrop);
}

// Background, panel, menu lines and prompt: the sets of the prompt, the
// background colour and (from the menu panel on) the menu colour share this
// tail. The prompt takes the style and colour that MenuText left.
void PanelLinesAndPrompt() {
    PreviewMenuPanel();
    PreviewMenuLines();
    CentredText(ScrItem.prompt, kPromptTextY);
}

// The background refill covers the background's last rows, where the
// author's top rows lie: the author is drawn again over it.
void AuthorAfterRefill() {
    BorderTextStyleAndColour();
    CentredText(ScrItem.author, kAuthorTextY);
}

}  // namespace

void MenuColor(int color) {
    Win(467, 295, 100, 78, 0);
    Win(462, 290, 100, 78, color);
}

void MenuText(int x, int y, int color) {
    setcolor(color);
    SetPreviewTextStyle();
    outtextxy(x + 80, y + 45, "Main Menu");
    outtextxy(x + 76, y + 53, "~~~~~~~~~~~");
    outtextxy(x + 75, y + 60, "1. Add New");
    outtextxy(x + 75, y + 68, "2. Modify");
    outtextxy(x + 75, y + 76, "3. Delete");
    outtextxy(x + 75, y + 84, "4. View");
    outtextxy(x + 75, y + 92, "5. Quit");
}

void PreviewFrameFace() {
    Win(kPreviewX, kPreviewY, 180, 160, 7);
}
void PreviewFrameEdge() {
    Box3D(kPreviewX, kPreviewY, 180, 160, 1);
}
void PreviewBackground() {
    Win(439, 278, 141, 104, ScrItem.backColor);
}
void PreviewScreenEdge() {
    Box3D(439, 269, 142, 122, 0);
}
void PreviewIndicator() {
    Win(560, 395, 6, 3, 10);
}
void PreviewIndicatorOutline() {
    Box(560, 395, 6, 3, 0);
}
void PreviewMenuPanel() {
    MenuColor(ScrItem.menuColor);
}
void PreviewMenuLines() {
    MenuText(kPreviewX, kPreviewY, ScrItem.menuTextColor);
}

// In the full drawing the form comes just before this step and leaves another
// style and colour in force.
void PreviewPrompt() {
    SetPreviewTextStyle();
    setcolor(ScrItem.menuTextColor);
    CentredText(ScrItem.prompt, kPromptTextY);
}

void PreviewTopBar() {
    Win(440, 270, 140, 7, ScrItem.borderColor);
}
void PreviewBottomBar() {
    Win(440, 383, 140, 7, ScrItem.borderColor);
}

void PreviewBorderTexts() {
    BorderTextStyleAndColour();
    CentredText(ScrItem.title, kTitleTextY);
    CentredText(ScrItem.author, kAuthorTextY);
}

void DrawPreviewUpper() {
    PreviewFrameFace();
    PreviewFrameEdge();
    PreviewBackground();
    PreviewScreenEdge();
    PreviewIndicator();
    PreviewIndicatorOutline();
    PreviewMenuPanel();
    PreviewMenuLines();
}

void DrawPreviewLower() {
    PreviewPrompt();
    PreviewTopBar();
    PreviewBottomBar();
    PreviewBorderTexts();
}

void RedrawAfterTitle() {
    GroundUnderTitle();
    PreviewTopBar();
    BorderTextStyleAndColour();
    CentredText(ScrItem.title, kTitleTextY);
}

void RedrawAfterAuthor() {
    GroundUnderAuthor();
    PreviewBottomBar();
    BorderTextStyleAndColour();
    CentredText(ScrItem.author, kAuthorTextY);
}

void RedrawAfterPrompt() {
    GroundUnderPrompt();
    BackgroundRefill();
    PanelLinesAndPrompt();
    AuthorAfterRefill();
}

// The prompt is the same text on a new ground, so the margin keeps its
// pixels; the author's top rows are refilled and need drawing again.
void RedrawAfterBackColor() {
    BackgroundRefill();
    PanelLinesAndPrompt();
    AuthorAfterRefill();
}

void RedrawAfterBorderColor() {
    PreviewTopBar();
    PreviewBottomBar();
    PreviewBorderTexts();
}

// The bars are not refilled: the texts take the new colour in place.
void RedrawAfterBorderTextColor() {
    PreviewBorderTexts();
}

void RedrawAfterMenuColor() {
    PanelLinesAndPrompt();
}

// The panel is not refilled: the lines and the prompt change colour in place.
void RedrawAfterMenuTextColor() {
    PreviewMenuLines();
    CentredText(ScrItem.prompt, kPromptTextY);
}
