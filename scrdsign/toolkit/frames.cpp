// Frames, panels and shadowed text, and the wipe of the work area. These set
// the drawing colour (and fill) they need and leave them set; the order of the
// calls decides which colour wins where two edges meet.
#include "console.h"
#include "graphics.h"
#include "toolkit.h"

void Shadow(const char* text, int x, int y, int color) {
    setcolor(0);
    outtextxy(x + 1, y + 1, text);
    setcolor(color);
    outtextxy(x, y, text);
}

void Box(int x, int y, int width, int height, int color) {
    setcolor(color);
    line(x, y, x, y + height);
    line(x + width, y, x + width, y + height);
    line(x, y, x + width, y);
    line(x, y + height, x + width, y + height);
}

// The second pair of edges is drawn last, so the top-right and bottom-left
// corners take the second colour.
void Box3D(int x, int y, int width, int height, int state) {
    setcolor(state == 1 ? 15 : 0);
    line(x, y, x, y + height);
    line(x, y, x + width, y);
    setcolor(state == 1 ? 0 : 15);
    line(x, y + height, x + width, y + height);
    line(x + width, y, x + width, y + height);
}

void Win(int x, int y, int width, int height, int color) {
    setfillstyle(SOLID_FILL, color);
    bar(x, y, x + width, y + height);
}

// The panel covers exactly width x height; the 11-pixel shadow is set off by
// 10 pixels, so everything drawn lies in (x, y)-(x + width + 10, y + height + 10).
void Win3D(int x, int y, int width, int height, int color) {
    Win(x, y, width - 1, height - 1, color);
    setfillstyle(SOLID_FILL, 0);
    bar(x + 10, y + height, x + width + 10, y + height + 10);
    bar(x + width, y + 10, x + width + 10, y + height + 10);
}

// The text is not clipped: the caller keeps it short enough for the field.
void TextBox(int x, int y, int width, int height, const char* text) {
    Win(x, y, width, height, 7);
    Box3D(x - 1, y - 1, width + 2, height + 2, 0);
    setcolor(0);
    outtextxy(x + 5, y + 3, text);
}

// Odd rows going down at 2 ms a line, then even rows going up at 1 ms a line:
// rows 45-434 over columns 29-601, 585 ms in all.
void ClrbyLine() {
    setcolor(0);
    for (int y = 45; y < 435; y += 2) {
        line(29, y, 601, y);
        delay(2);
    }
    for (int y = 434; y > 45; y -= 2) {
        line(29, y, 601, y);
        delay(1);
    }
}
