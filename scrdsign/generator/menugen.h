// The generation run: the pop-up with its progress row, both expansions,
// the outcome of each, one key and the wipe of the work area.
#pragma once

#include <cstdint>

#include "buildmenu.h"
#include "targets.h"

// The progress row's state, living for the whole program run and never
// reset, so a second expansion carries on where the first left off: dot is
// 1 when the next directive draws a dot, dotX the x (pixels) of that dot on
// row 230. Starts at 1 and 230.
extern int16_t dot;
extern int16_t dotX;
// Whether a run that finds a template missing names the folder it looked
// in, under its completion message. The browser edition's files live in its
// page, in a folder of the page's making that is nothing to its user: there
// it is false. The checkers that draw what the page shows set it so too.
extern bool namesFolder;
// Whether the outputs are handed to the user once the run's last key is
// pressed (the browser edition's downloads): the completion then says that
// they follow that key. True in the browser edition.
extern bool offersDownloads;

// Expands each target's template into its output (targets.h: "cMenu.scr"
// into "Menu.c", then "pasMenu.scr" into "Menu.pas") in the current
// directory. Texts are drawn in the style in force (the design screen
// leaves the 8 x 8 font).
void MenuGenerator();

// The two lines of the error pop-up for a target that was not written: the
// file that failed with the reason, then what was not written. The build
// makes sure that each fits the pop-up for every target of the table.
struct FailureText {
    char first[40];
    char second[40];
};
FailureText FailureLines(const Target& target, const BuildOutcome& outcome);

// The run's progress hook, buildProgress while it expands: a dot at every
// other directive, the window kept alive between runs of copied bytes, and
// the share of the templates read so far told in words.
void ShowProgress(BuildProgress event);
