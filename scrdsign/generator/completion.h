// The completion message and where it goes: the written targets' shown
// names joined by " & ", then " generated !" ("Menu.C & Menu.PAS
// generated !"), or "No source generated !" when none was written. It is
// drawn in the generation pop-up in lines of the 8 x 8 font from (200, 250)
// down, 10 pixels apart; a line is broken before a name or before
// "generated !" where it would leave the pop-up, so a short message stays
// one line. Place is constexpr so that the build can refuse a table of
// targets whose message would not fit (menugen.cpp).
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
constexpr size_t kColumns = (kInsideRight - kLeft) / 8;                // 31
constexpr size_t kLines = (kInsideBottom - 8 - kTop) / kLineStep + 1;  // 2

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

constexpr bool Fits(Extent extent) {
    return extent.lines <= kLines && extent.widest <= kColumns;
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
