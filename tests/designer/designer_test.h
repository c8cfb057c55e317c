// Helpers shared by the preview and design screen tests: where a preview
// text lies, and which parts of the preview each field's redraw may change.
#pragma once

#include <cstring>
#include <vector>

#include "graphics.h"
#include "preview.h"
#include "screen_test.h"
#include "scritem.h"

// The rectangle a preview text may touch when drawn at (x, y): its width and
// height in the preview style, with room for descenders and a stroke's
// overhang.
inline Rect PreviewTextArea(int x, int y, const char* text) {
    settextstyle(SMALL_FONT, HORIZ_DIR, 2);
    return {x - 1, y - 1, x + textwidth(text) + 1, y + textheight(text) + 3};
}

// Where the three user texts and the seven menu lines of the preview lie.
inline Rect TitleArea() {
    return PreviewTextArea(PreviewTextX(int(std::strlen(ScrItem.title))), kTitleTextY,
                           ScrItem.title);
}
inline Rect AuthorArea() {
    return PreviewTextArea(PreviewTextX(int(std::strlen(ScrItem.author))), kAuthorTextY,
                           ScrItem.author);
}
inline Rect PromptArea() {
    return PreviewTextArea(PreviewTextX(int(std::strlen(ScrItem.prompt))), kPromptTextY,
                           ScrItem.prompt);
}
inline std::vector<Rect> MenuLineAreas() {
    const struct {
        int dx, dy;
        const char* text;
    } lines[] = {{80, 45, "Main Menu"}, {76, 53, "~~~~~~~~~~~"}, {75, 60, "1. Add New"},
                 {75, 68, "2. Modify"}, {75, 76, "3. Delete"},   {75, 84, "4. View"},
                 {75, 92, "5. Quit"}};
    std::vector<Rect> areas;
    for (const auto& l : lines)
        areas.push_back(PreviewTextArea(kPreviewX + l.dx, kPreviewY + l.dy, l.text));
    return areas;
}

// Fixed parts of the preview, as rectangles (left, top, right, bottom).
constexpr Rect kTopBar = {440, 270, 580, 277};
constexpr Rect kBottomBar = {440, 383, 580, 390};
constexpr Rect kBackgroundRefill = {440, 278, 580, 382};
constexpr Rect kMenuPanelAndShadow = {462, 290, 567, 373};
// The rows a text of the preview style drawn at row y may touch, from the
// left end of the bars to the frame's right edge.
constexpr Rect TextBand(int y) {
    return {440, y - 2, 600, y + 6};
}

// The preview parts that the redraw set of a field may change, reckoned from
// the record as it is after the edit. Fields in the design screen's order:
// title, author, prompt, backColor, borderColor, borderTextColor, menuColor,
// menuTextColor.
inline std::vector<Rect> RedrawParts(int field) {
    std::vector<Rect> parts;
    auto lines = [&] {
        for (const Rect& r : MenuLineAreas()) parts.push_back(r);
    };
    switch (field) {
        case 0:
            parts = {kTopBar, TitleArea(), TextBand(kTitleTextY)};
            break;
        case 1:
            parts = {kBottomBar, AuthorArea(), TextBand(kAuthorTextY)};
            break;
        case 2:
            parts = {kBackgroundRefill, PromptArea(), TextBand(kPromptTextY), AuthorArea()};
            break;
        case 3:
            parts = {kBackgroundRefill, PromptArea(), AuthorArea()};
            break;
        case 4:
            parts = {kTopBar, kBottomBar, TitleArea(), AuthorArea()};
            break;
        case 5:
            parts = {TitleArea(), AuthorArea()};
            break;
        case 6:
            parts = {kMenuPanelAndShadow, PromptArea()};
            lines();
            break;
        case 7:
            parts = {PromptArea()};
            lines();
            break;
    }
    return parts;
}
