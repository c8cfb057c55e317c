// The menu preview: a small picture, in the lower right of the design
// screen, of the main menu that the generated program will show. Every
// colour and text comes from ScrItem; the preview keeps no state of its own,
// so each part shows the record as it was when that part was last drawn.
//
// All positions are absolute screen pixels, reckoned from the preview origin
// (420, 250). Texts are drawn in the preview text style, the Small stroked
// font at size 2, centred on x 515 at 4 pixels a character.
#pragma once

constexpr int kPreviewX = 420;  // preview origin: top-left corner of the frame
constexpr int kPreviewY = 250;

// Rows of the three user texts, and the left edge of a text of `length`
// characters: 515 - 2 * length, so never left of 449 for 33 characters.
constexpr int kTitleTextY = 269;
constexpr int kPromptTextY = 355;
constexpr int kAuthorTextY = 382;
constexpr int PreviewTextX(int length) {
    return 515 - (4 * length) / 2;
}

// The menu panel at (462, 290), 101 x 79 pixels, over its black shadow five
// pixels right and down. Leaves the fill at solid `color`.
void MenuColor(int color);
// The seven menu lines, placed from the preview origin (x, y). Leaves the
// drawing colour at `color` and the text style at the preview text style.
void MenuText(int x, int y, int color);

// --- The steps of the full drawing, in their order ------------------------
void PreviewFrameFace();         // P1: light grey face (420, 250)-(600, 410)
void PreviewFrameEdge();         // P2: raised bevel on the face's edge
void PreviewBackground();        // P3: backColor (439, 278)-(580, 382)
void PreviewScreenEdge();        // P4: sunken edge (439, 269)-(581, 391)
void PreviewIndicator();         // P5: light green box (560, 395)-(566, 398)
void PreviewIndicatorOutline();  // P6: its black outline
void PreviewMenuPanel();         // P7: MenuColor(menuColor)
void PreviewMenuLines();         // P8: MenuText(420, 250, menuTextColor)
void PreviewPrompt();            // P9: prompt; sets style and colour itself
void PreviewTopBar();            // P10: borderColor (440, 270)-(580, 277)
void PreviewBottomBar();         // P11: borderColor (440, 383)-(580, 390)
void PreviewBorderTexts();       // P12: title, then author, in borderTextColor

// The frame face to the menu lines (P1 to P8), and the prompt to the border
// texts (P9 to P12): the design screen draws its form between the two.
void DrawPreviewUpper();
void DrawPreviewLower();

// --- Redraw sets: exactly what an edit of one field changes ---------------
void RedrawAfterTitle();
void RedrawAfterAuthor();
void RedrawAfterPrompt();
void RedrawAfterBackColor();
void RedrawAfterBorderColor();
void RedrawAfterBorderTextColor();
void RedrawAfterMenuColor();
void RedrawAfterMenuTextColor();
