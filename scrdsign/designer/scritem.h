// The menu record type, MenuSpec: everything the user decides about the
// menu program to be generated. One instance, ScrItem, lives for the run.
#pragma once

#include <cstdint>

constexpr int kTitleMax = 33;  // characters, without the NUL
constexpr int kAuthorMax = 33;
constexpr int kPromptMax = 25;

struct MenuSpec {
    int16_t menuColor;            // menu panel fill, 0-15; directive "3"
    int16_t menuTextColor;        // menu lines and prompt, 0-15; directive "7"
    int16_t borderColor;          // top and bottom bars, 0-15; directive "2"
    int16_t borderTextColor;      // title and author, 0-15; directive "4"
    int16_t backColor;            // preview background, 0-15; directive "1"
    char prompt[kPromptMax + 1];  // code page 437, NUL-terminated; directive "8"
    char author[kAuthorMax + 1];  // directive "6"
    char title[kTitleMax + 1];    // directive "5"
};

// Zero in every byte at start; written only by the design screen.
extern MenuSpec ScrItem;

// The default author notice, exactly 28 characters.
extern const char kDefaultAuthor[];

void InitDataStruc();
