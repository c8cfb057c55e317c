// The generation run: the pop-up with its progress row, both expansions,
// the outcome of each, one key and the wipe of the work area.
#pragma once

#include <cstdint>

#include "buildmenu.h"

// The progress row's state, living for the whole program run and never
// reset, so a second expansion carries on where the first left off: dot is
// 1 when the next directive draws a dot, dotX the x (pixels) of that dot on
// row 230. Starts at 1 and 230.
extern int16_t dot;
extern int16_t dotX;

// Expands "cMenu.scr" into "Menu.c" and "pasMenu.scr" into "Menu.pas" in the
// current directory. Texts are drawn in the style in force (the design
// screen leaves the 8 x 8 font).
void MenuGenerator();

// The run's progress hook, buildProgress while it expands: a dot at every
// other directive, the window kept alive between runs of copied bytes.
void ShowProgress(BuildProgress event);
