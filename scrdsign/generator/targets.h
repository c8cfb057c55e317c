// The programs a generation run writes, one row a target language: the
// template it is expanded from, the file it goes to, the name the
// completion message gives it and how its text fields are written. The
// rows are made by the build from targets.txt, the one table of them.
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
#include "targets_table.h"
};
inline constexpr size_t kTargetCount = sizeof kTargets / sizeof kTargets[0];
