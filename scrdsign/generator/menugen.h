// The generation run: the pop-up with its progress row, both expansions,
// the outcome of each, one key and the wipe of the work area.
#pragma once

// Expands "cMenu.scr" into "Menu.c" and "pasMenu.scr" into "Menu.pas" in the
// current directory. Texts are drawn in the style in force (the design
// screen leaves the 8 x 8 font).
void MenuGenerator();
