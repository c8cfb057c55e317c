// The completion message and where it goes: the written targets' shown
// names joined by " & ", then " generated !" ("Menu.C & Menu.PAS
// generated !"), or "No source generated !" when none was written. It is
// drawn in the generation pop-up in lines of the 8 x 8 font, 10 pixels
// apart, from (200, 250) down; a line is broken before a name or before
// "generated !" where it would leave the pop-up, so a short message stays
// one line. When a template was not found, the folder line ("in <folder>")
// follows 12 pixels below the message's last line; where the two would pass
// the pop-up's bottom, the message starts higher, never above the row of
// dots. Place and TopOf are constexpr so that the build can refuse a table
// of targets whose message would not fit (menugen.cpp).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace completion {

// The room: the inside of the pop-up's sunken bevel, (172, 197) to
// (453, 273), is x 173 to 452 and y 198 to 272. A line of n characters
// drawn with its shadow covers x to x + 8n and y to y + 8.
constexpr int kLeft = 200, kTop = 250, kLineStep = 10;
constexpr int kInsideRight = 452, kInsideBottom = 272;
constexpr size_t kColumns = (kInsideRight - kLeft) / 8;  // 31
// The folder line: its distance below the message's last line and its
// longest, which FolderLine keeps to (menugen.cpp).
constexpr int kFolderGap = 12;
constexpr size_t kFolderColumns = 30;
static_assert(kLeft + 8 * static_cast<int>(kFolderColumns) <= kInsideRight,
              "the folder line's longest leaves the pop-up");
// The highest a message may start: the dots and " [ Done ]" on row 230
// reach y 238 with their shadow, and one row is left blank under them.
constexpr int kHighestTop = 240;

constexpr char kGenerated[] = "generated !";
constexpr char kNothing[] = "No source generated !";

constexpr size_t Length(const char* text) {
    size_t n = 0;
    while (text[n] != '\0') ++n;
    return n;
}

// The size of a laid-out message: lines used and characters of the longest.
struct Extent {
    size_t lines;
    size_t widest;
};

// The y of the message's first line of `lines`: kTop, or higher by as much
// as its last line, or the folder line under it when `folderLine`, would
// otherwise reach past the inside's bottom.
constexpr int TopOf(size_t lines, bool folderLine) {
    const int below = static_cast<int>(lines - 1) * kLineStep + (folderLine ? kFolderGap : 0);
    return kTop + below + 8 <= kInsideBottom ? kTop : kInsideBottom - 8 - below;
}

// The y of the folder line under a message of `lines`.
constexpr int FolderTop(size_t lines) {
    return TopOf(lines, true) + static_cast<int>(lines - 1) * kLineStep + kFolderGap;
}

// Whether a message of this extent, with the folder line under it when
// `folderLine`, stays inside the pop-up and below the dots.
constexpr bool Fits(Extent extent, bool folderLine) {
    return extent.widest <= kColumns && TopOf(extent.lines, folderLine) >= kHighestTop;
}

// Lays out the message for the `count` names (the written targets' shown
// names, in the order of the run). Its words are each name, all but the
// last followed by " &", then "generated !"; or kNothing alone. Each word
// goes on the current line when it fits there after one blank, otherwise
// it opens the next one. When `lineOf` is given, lineOf[i] is the line of
// word i (count + 1 words, or 1 when count is 0).
constexpr Extent Place(const char* const* names, size_t count, size_t* lineOf) {
    Extent extent = {1, 0};
    const size_t words = count == 0 ? 1 : count + 1;
    size_t width = 0;
    for (size_t i = 0; i < words; ++i) {
        const size_t length = count == 0   ? Length(kNothing)
                              : i == count ? Length(kGenerated)
                                           : Length(names[i]) + (i + 1 < count ? 2 : 0);
        if (i > 0 && width + 1 + length > kColumns) {
            ++extent.lines;
            width = length;
        } else {
            width += (i > 0 ? 1 : 0) + length;
        }
        if (width > extent.widest) extent.widest = width;
        if (lineOf != nullptr) lineOf[i] = extent.lines - 1;
    }
    return extent;
}

// The message's lines as Place lays them out, top first.
std::vector<std::string> Lines(const std::vector<const char*>& names);

}  // namespace completion
