// The template expander: turns one template file into one source file,
// writing the fields of ScrItem in place of the template's directives and
// drawing a progress dot at every other directive.
//
// A template is read in text mode (every CR dropped, the first 0x1A ends it)
// and the output is written with CR LF line ends. The output never replaces
// an existing file until it has been written and closed without error; an
// existing file whose content changes is kept beside it as "<name>.bak".
#pragma once

#include <cstdint>

// Progress state, living for the whole run and never reset: dot is 1 when
// the next directive draws a dot, dotX the x (pixels) of that dot on row 230.
extern int16_t dot;
extern int16_t dotX;

// How text fields are written: as the body of a string literal of the
// output's language, or byte for byte.
enum class Language { C, Pascal, None };

enum class BuildStatus {
    kWritten,           // the output holds the expansion
    kTemplateMissing,   // the template could not be opened or read; nothing written
    kOutputNotWritten,  // the template was expanded but the output could not be stored
};

struct BuildOutcome {
    BuildStatus status;
    int error;  // errno of the failure; 0 when written
};

// Expands `templateName` into `outputName` (both relative to the current
// directory). A missing template makes no progress step and touches no file.
BuildOutcome buildMenu(const char* templateName, const char* outputName, Language language);

// A short lower-case reason for a failed outcome ("not found", "disk full"),
// at most 17 characters; "written" for success.
const char* BuildReason(const BuildOutcome& outcome);
