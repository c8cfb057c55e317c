// The colour picker: a 4 x 4 grid of the sixteen colours in a pop-up that
// puts back the screen beneath it whichever way it closes.
#include <cstdlib>

#include "console.h"
#include "graphics.h"
#include "keycodes.h"
#include "toolkit.h"
#include "words.h"

namespace {

// Swatch i: a 9 x 9 square 10 pixels from its neighbours, colour index
// 4 * row + column.
int SwatchX(int x, int i) {
    return x + 2 + 10 * (i % 4);
}
int SwatchY(int y, int i) {
    return y + 2 + 10 * (i / 4);
}

void FillSwatch(int x, int y, int i) {
    Win(SwatchX(x, i), SwatchY(y, i), 8, 8, i);
}
void FrameSwatch(int x, int y, int i) {
    Box(SwatchX(x, i), SwatchY(y, i), 8, 8, 0);
}
void BevelSwatch(int x, int y, int i, int state) {
    Box3D(SwatchX(x, i), SwatchY(y, i), 8, 8, state);
}

// The index after a move; a move off the grid or across a row's end is none.
int Moved(int index, int scan) {
    switch (scan) {
        case kScanUp:
            return index >= 4 ? index - 4 : index;
        case kScanDown:
            return index <= 11 ? index + 4 : index;
        case kScanLeft:
            return index % 4 != 0 ? index - 1 : index;
        case kScanRight:
            return index % 4 != 3 ? index + 1 : index;
        default:
            return index;
    }
}

// The palette's colours by number and name, as the picker says them.
const char* const kColorWords[16] = {
    "0, black",      "1, blue",           "2, green",        "3, cyan",
    "4, red",        "5, magenta",        "6, brown",        "7, light grey",
    "8, dark grey",  "9, light blue",     "10, light green", "11, light cyan",
    "12, light red", "13, light magenta", "14, yellow",      "15, white",
};

// The picker in words: a pop-up of sixteen choices in rows of four, as the
// keys move, the highlighted one focused. Said before the keys are read, so
// the words never lag the grid.
void SayPicker(int left, int top, int right, int bottom) {
    words_popup("Colours", 4);
    words_area(left, top, right, bottom);
    for (int i = 0; i < 16; ++i) words_control(i, kWordsChoice, "Colour", kColorWords[i]);
    words_focus(0);
}

}  // namespace

const char* ColorWords(int index) {
    return index >= 0 && index < 16 ? kColorWords[index] : "no colour";
}

// Everything drawn lies in (x - 1, y - 1)-(x + 43, y + 43); the saved block
// is one pixel larger each way. Without a save buffer the picker does not
// open at all and reports that nothing was picked, so the caller's screen is
// never left drawn over.
int SelectColor(int x, int y) {
    const int left = x - 1, top = y - 1, right = x + 44, bottom = y + 44;
    void* saved = std::malloc(imagesize(left, top, right, bottom));
    if (saved == nullptr) return -1;
    getimage(left, top, right, bottom, saved);

    Win(x, y, 42, 42, 8);
    Box(x, y, 42, 42, 0);
    Box3D(x, y, 42, 42, 0);
    Box3D(x - 1, y - 1, 44, 44, 1);
    for (int row = 0; row < 4; ++row) {
        for (int k = 4 * row; k < 4 * row + 4; k += 2) {
            FillSwatch(x, y, k);
            FillSwatch(x, y, k + 1);
            FrameSwatch(x, y, k);
            FrameSwatch(x, y, k + 1);
        }
    }
    BevelSwatch(x, y, 0, 1);
    SayPicker(left, top, right, bottom);

    int current = 0, highlighted = 0, picked = -1;
    for (;;) {
        const int key = getch();
        if (key == kKeyEsc) break;
        if (key == kKeyEnter || key == kKeySpace) {
            BevelSwatch(x, y, current, 0);
            delay(200);
            picked = current;
            break;
        }
        if (key != kKeyExtendedFirst) continue;
        current = Moved(current, getch());
        if (current != highlighted) {
            FrameSwatch(x, y, highlighted);
            BevelSwatch(x, y, current, 0);
            highlighted = current;
            words_focus(current);
        }
    }
    // A pick is heard as the field's new value, once the focus is back on
    // it; only a picker left with Esc says so.
    if (picked < 0) words_say("Nothing picked");
    words_popup_end();

    putimage(left, top, saved, COPY_PUT);
    std::free(saved);
    return picked;
}
