// Graphics services: the one header through which the program draws.
//
// The screen is a 640 x 480 surface of colour indices 0-15 of the EGA/VGA
// default palette, (0, 0) at the top left. Everything that falls outside it
// is clipped. Lines are solid and one pixel wide, drawing replaces pixels,
// text is anchored at its top-left corner and runs horizontally.
//
// The drawing colour, the fill and the text style are global: each stays in
// force until it is set again, across every routine of the program.
#pragma once

#include <cstdint>

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

// Results of graphresult(); grapherrormsg() gives their texts.
enum GraphResult {
    grOk = 0,
    grNoInitGraph = -1,
    grNotDetected = -2,
    grFileNotFound = -3,
    grInvalidDriver = -4,
    grNoLoadMem = -5,
    grFontNotFound = -8,
    grInvalidVersion = -18,
};

// Driver request for initgraph: 0 detects the adapter.
constexpr int DETECT = 0;
constexpr int VGA = 9;
constexpr int VGAHI = 2;  // 640 x 480, 16 colours

// Font numbers for settextstyle.
constexpr int DEFAULT_FONT = 0;  // 8 x 8 bitmap font, code page 437
constexpr int SMALL_FONT = 2;    // stroked
constexpr int GOTHIC_FONT = 4;   // stroked

constexpr int HORIZ_DIR = 0;
constexpr int SOLID_FILL = 1;
constexpr int COPY_PUT = 0;

// The driver and the stroked fonts live in the program's own memory; their
// contents are private to the platform. Registering them makes them usable
// without any file.
struct BgiDriver;
struct BgiFont;
extern const BgiDriver EGAVGA_driver;
extern const BgiFont gothic_font;
extern const BgiFont small_font;

// Returns the driver or font number, or a negative GraphResult.
int registerbgidriver(const BgiDriver* driver);
int registerbgifont(const BgiFont* font);

// Opens the display. *graphdriver DETECT picks the best adapter; on return
// it holds the driver found and *graphmode its mode (outputs only). The path
// names where driver files would be looked for; registered drivers need none.
// Success leaves a blank black screen, colour 15, solid white fill and the
// default font; graphresult() tells the outcome.
void initgraph(int* graphdriver, int* graphmode, const char* pathtodriver);
// The result of the last operation that reports one, then resets it to grOk.
int graphresult();
const char* grapherrormsg(int errorcode);
// Back to text mode; the surface is gone.
void closegraph();

void setcolor(int color);
int getcolor();
void setfillstyle(int pattern, int color);
// Fills left..right x top..bottom inclusive in the fill colour, no outline.
void bar(int left, int top, int right, int bottom);
// Solid line in the drawing colour, both end points drawn.
void line(int x1, int y1, int x2, int y2);
void putpixel(int x, int y, int color);
// The colour index at (x, y); 0 outside the surface.
int getpixel(int x, int y);

void settextstyle(int font, int direction, int charsize);
// Draws text with its top-left corner at (x, y) in the drawing colour and the
// current text style. Only the letter pixels are set.
void outtextxy(int x, int y, const char* textstring);
// Width and height in pixels that outtextxy would take for the text.
int textwidth(const char* textstring);
int textheight(const char* textstring);

// Bytes that getimage needs for the rectangle (corners inclusive): a 16-bit
// figure, 0xFFFF when the rectangle does not fit in 64 KiB.
unsigned imagesize(int left, int top, int right, int bottom);
// Copies the rectangle into bitmap, which holds imagesize() bytes. A
// rectangle too large for 64 KiB is saved as an empty image.
void getimage(int left, int top, int right, int bottom, void* bitmap);
// Puts a saved image back with its top-left corner at (left, top). Only
// COPY_PUT is supported: the saved pixels replace those on screen exactly.
void putimage(int left, int top, const void* bitmap, int op);
