// Option box, check box, push button, list spinner and the error pop-up.
// The first three only draw the state they are given; the spinner and the
// pop-up hold the keyboard until they are done.
#include <cstdlib>
#include <cstring>
#include <string>

#include "console.h"
#include "graphics.h"
#include "keycodes.h"
#include "toolkit.h"
#include "words.h"

namespace {

// The option box's round well, stored column by column: entry 8 * c + r is
// column c, row r. -1 leaves the pixel beneath. The picture is symmetric
// about its main diagonal, so the rows read the same.
// clang-format off
constexpr short kOptionPixels[64] = {
    -1,  0,  0,  0,  0,  0, 15, -1,
     0,  0,  7,  7,  7,  7,  7, 15,
     0,  7,  7,  7,  7,  7,  7, 15,
     0,  7,  7,  7,  7,  7,  7, 15,
     0,  7,  7,  7,  7,  7,  7, 15,
     0,  7,  7,  7,  7,  7,  7, 15,
    15,  7,  7,  7,  7,  7, 15, 15,
    -1, 15, 15, 15, 15, 15, 15, -1,
};
// clang-format on

const char kUpArrow[] = "\x1E";
const char kDownArrow[] = "\x1F";

// Black while a step that way is possible, dark grey when it is not.
void DrawSpinnerArrows(int x, int y, int width, int index, int count) {
    setcolor(index == 0 ? 8 : 0);
    outtextxy(x + width - 27, y + 3, kUpArrow);
    setcolor(index >= count - 1 ? 8 : 0);
    outtextxy(x + width - 11, y + 3, kDownArrow);
}

// The bevel is drawn sunken for 100 ms, then raised again; the button has
// no face of its own, so what lies inside stays as it was.
void PressSpinnerButton(int left, int y) {
    Box3D(left, y, 15, 12, 0);
    delay(100);
    Box3D(left, y, 15, 12, 1);
}

// The spinner in words: a pop-up of choices, the items of the page of
// kWordsControls that holds `index`, one control each. A list longer than a
// page names the page in its title, and is said again when a step crosses
// into another page.
void SayListPage(int x, int y, int width, const char* const* items, int count, int index) {
    const int first = index / kWordsControls * kWordsControls;
    const int last = first + kWordsControls < count ? first + kWordsControls : count;
    std::string title = "List";
    if (count > kWordsControls)
        title += ", items " + std::to_string(first + 1) + " to " + std::to_string(last) + " of " +
                 std::to_string(count);
    words_popup(title.c_str());
    words_area(x - 1, y - 1, x + width + 1, y + 13);
    for (int i = first; i < last; ++i) words_control(i - first, kWordsChoice, "Item", items[i]);
}

// The pop-up's rectangle: the panel at (175, 195), 290 x 50, and its shadow.
constexpr int kErrLeft = 175, kErrTop = 195, kErrRight = 475, kErrBottom = 255;

}  // namespace

void OptBox(int x, int y, int state) {
    for (int c = 0; c < 8; ++c) {
        for (int r = 0; r < 8; ++r) {
            const int v = kOptionPixels[8 * c + r];
            if (v != -1) putpixel(x + c, y + r, v);
        }
    }
    if (state == 1) {
        setcolor(0);
        line(x + 2, y + 3, x + 5, y + 3);
        line(x + 2, y + 4, x + 5, y + 4);
        line(x + 3, y + 2, x + 4, y + 2);
        line(x + 3, y + 5, x + 4, y + 5);
    }
}

void CheckBox(int x, int y, int state) {
    Win(x, y, 9, 9, 7);
    Box3D(x, y, 9, 9, 0);
    if (state == 1) {
        setcolor(0);
        line(x + 7, y + 2, x + 2, y + 7);
        line(x + 2, y + 2, x + 7, y + 7);
    }
}

// The width counts 8 pixels a character, the default font's advance.
void Button(const char* label, int x, int y, int state) {
    const int width = 8 * static_cast<int>(std::strlen(label)) + 16;
    setfillstyle(SOLID_FILL, 7);
    bar(x, y, x + width, y + 15);
    setcolor(0);
    outtextxy(x + 8, y + 4, label);
    Box3D(x, y, width, 15, state);
}

// Starts at the first item at every call and cannot be cancelled: only
// Enter ends it. An empty list reads no key and says nothing. Items longer than kComboTextMax are
// cut short in `result`.
void ComboBox(int x, int y, int width, const char* const* items, int count, char* result) {
    Win(x, y, width, 12, 7);
    Box3D(x - 1, y - 1, width + 2, 14, 0);
    Box3D(x + width - 31, y, 15, 12, 1);
    Box3D(x + width - 15, y, 15, 12, 1);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 0);
    DrawSpinnerArrows(x, y, width, 0, count);

    result[0] = '\0';
    if (count <= 0) return;
    int index = 0, page = -1;
    for (;;) {
        Win(x + 5, y + 2, width - 40, 8, 7);
        setcolor(0);
        outtextxy(x + 5, y + 3, items[index]);
        // Said as the item is drawn, before the next key is read.
        if (page != index / kWordsControls) {
            page = index / kWordsControls;
            SayListPage(x, y, width, items, count, index);
        }
        words_focus(index % kWordsControls);

        const int key = getch();
        if (key == kKeyEnter) break;
        if (key != kKeyExtendedFirst) continue;
        const int scan = getch();
        if (scan == kScanUp && index > 0) {
            PressSpinnerButton(x + width - 31, y);
            --index;
        } else if (scan == kScanDown && index < count - 1) {
            PressSpinnerButton(x + width - 15, y);
            ++index;
        }
        DrawSpinnerArrows(x, y, width, index, count);
    }
    const std::string said = std::string("Picked ") + items[index];
    words_say(said.c_str());
    words_popup_end();
    std::strncpy(result, items[index], kComboTextMax);
    result[kComboTextMax] = '\0';
}

// Modal: beeps, waits for one key and puts back the screen beneath it. When
// no save buffer can be had the pop-up is still shown, and what it covered
// is then left drawn over.
void ErrMsg(const char* line1, const char* line2, int (*waitKey)()) {
    const unsigned size = imagesize(kErrLeft, kErrTop, kErrRight, kErrBottom);
    void* saved = std::malloc(size);
    if (saved != nullptr) getimage(kErrLeft, kErrTop, kErrRight, kErrBottom, saved);

    Win3D(kErrLeft, kErrTop, 290, 50, 4);
    Box(kErrLeft, kErrTop, 290, 50, 15);
    settextstyle(GOTHIC_FONT, HORIZ_DIR, 5);
    Shadow("!", 192, 192, 13);
    setcolor(14);
    settextstyle(SMALL_FONT, HORIZ_DIR, 4);
    outtextxy(250, 228, "Press anykey to continue");
    setcolor(15);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 0);
    outtextxy(220, 205, line1);
    outtextxy(220, 217, line2);
    const std::string said = std::string(line1) + " " + line2 + ". Press anykey to continue";
    words_area(kErrLeft, kErrTop, kErrRight, kErrBottom);
    words_say(said.c_str(), kWordsAssertive);

    sound(100);
    delay(100);
    nosound();
    waitKey();

    if (saved != nullptr) {
        putimage(kErrLeft, kErrTop, saved, COPY_PUT);
        std::free(saved);
    }
}
