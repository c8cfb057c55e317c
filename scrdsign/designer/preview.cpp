// The menu preview, its steps and the redraw sets. Each step reads ScrItem at
// the moment it draws; nothing here remembers what was drawn before.
#include "preview.h"

#include <cstring>

#include "graphics.h"
#include "menurecord.h"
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

// Background, panel, menu lines and prompt: the sets of the prompt, the
// background colour and (from P7 on) the menu colour share this tail. The
// prompt takes the style and colour that MenuText left.
void PanelLinesAndPrompt() {
    PreviewMenuPanel();
    PreviewMenuLines();
    CentredText(ScrItem.prompt, kPromptTextY);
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
    PreviewTopBar();
    BorderTextStyleAndColour();
    CentredText(ScrItem.title, kTitleTextY);
}

void RedrawAfterAuthor() {
    PreviewBottomBar();
    BorderTextStyleAndColour();
    CentredText(ScrItem.author, kAuthorTextY);
}

void RedrawAfterPrompt() {
    BackgroundRefill();
    PanelLinesAndPrompt();
}

void RedrawAfterBackColor() {
    BackgroundRefill();
    PanelLinesAndPrompt();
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
