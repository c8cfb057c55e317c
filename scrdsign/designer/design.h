// The design screen: the one form of the program. Eight settings of ScrItem
// (three texts, five colours) with a blinking marker at the current one, and
// the live preview beside them.
#pragma once

// Number of settings on the form; fields 0-2 are texts, 3-7 colours.
constexpr int kDesignFields = 8;

// Resets ScrItem to its defaults, draws the form over whatever is on the
// screen and runs the key loop. Returns 1 on Alt+N, 0 on Esc; the form and
// the preview stay on the screen, and the default 8 x 8 font is left in
// force at size 0.
int ScrDesign();

// Screen row of the marker for field 0-7: 145 + 20 i for the texts,
// 158 + 19 i for the colours. Its column is always kMarkerX.
constexpr int kMarkerX = 95;
constexpr int MarkerY(int field) {
    return field <= 2 ? 145 + 20 * field : 158 + 19 * field;
}
