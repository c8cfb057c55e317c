// The programs a generation run writes, one row a target language: the
// template it is expanded from, the file it goes to and the name the
// completion message gives it. A further language is one more row here and
// one more rule for text fields in the expander.
#pragma once

#include <cstddef>

#include "buildmenu.h"

struct Target {
    const char* templateName;  // read from the current directory
    const char* outputName;    // written to the current directory
    const char* shownName;     // as the completion message spells it
    Language language;         // how its text fields are written
};

// In the order of the run: expanded, reported and named in this order.
inline constexpr Target kTargets[] = {
    {"cMenu.scr", "Menu.c", "Menu.C", Language::C},
    {"pasMenu.scr", "Menu.pas", "Menu.PAS", Language::Pascal},
};
inline constexpr size_t kTargetCount = sizeof kTargets / sizeof kTargets[0];
