// The drawing and widget toolkit: frames, panels and shadowed text, the two
// pixel-map icons and the interactive controls. Every routine draws straight
// onto the screen through graphics.h, sets the drawing colour (and fill) it
// needs and leaves them so; none restores the caller's.
//
// Rectangles are x, y, width, height and cover x..x+width, y..y+height
// inclusive; Win3D alone covers exactly width x height. A state of 1 means
// raised / checked / selected, any other value sunken / clear.
#pragma once

#include "console.h"

// --- frames.cpp: frames, panels and shadowed text -------------------------
void Shadow(const char* text, int x, int y, int color);
void Box(int x, int y, int width, int height, int color);
void Box3D(int x, int y, int width, int height, int state);
void Win(int x, int y, int width, int height, int color);
void Win3D(int x, int y, int width, int height, int color);
void TextBox(int x, int y, int width, int height, const char* text);
void ClrbyLine();

// --- icons.cpp: pixel-map pictures -----------------------------------------
void WebICO(int x, int y);   // 18 x 15 pixels
void MailICO(int x, int y);  // 16 x 10 pixels

// --- readstr.cpp: line editor ----------------------------------------------
// Longest text the line editor holds, without its NUL.
constexpr int kReadStrMax = 79;
// Edits `initial` in place at (x, y) and writes the result, NUL-terminated,
// into `result` (kReadStrMax + 1 bytes); after Esc that is `initial`.
// `result` may be the same buffer as `initial`. Says the text and its caret
// in words as the focused control's edit (words.h), and the limit when the
// field is full.
void ReadSTR(int x, int y, const char* initial, int maxLength, char* result);

// --- selectcolor.cpp: colour picker ----------------------------------------
// Returns the picked colour index 0-15, or -1 when abandoned with Esc.
// Says its colours, the highlighted one and the outcome in words (words.h).
int SelectColor(int x, int y);
// A colour index 0-15 in words, by its number and the palette's name:
// "1, blue", "14, yellow".
const char* ColorWords(int index);

// --- controls.cpp: further controls ----------------------------------------
void OptBox(int x, int y, int state);
void CheckBox(int x, int y, int state);
void Button(const char* label, int x, int y, int state);
// Longest item text ComboBox returns, without its NUL.
constexpr int kComboTextMax = 79;
// Steps through `items` with Up and Down until Enter; writes the chosen text
// (empty for count 0) into `result` (kComboTextMax + 1 bytes).
void ComboBox(int x, int y, int width, const char* const* items, int count, char* result);
// `waitKey` is the key wait that closes it: getch, or one that lets only a
// key pressed while the message shows close it (getch_fresh). Its two lines
// are drawn in the 8 x 8 font from x 220 and are not clipped: the caller
// keeps each within kErrMsgColumns characters, which end by x 459, inside
// the frame at x 465. Its lines are said in words at once, assertively, and
// the focus's area becomes the pop-up's; the caller says its own again
// afterwards.
constexpr int kErrMsgColumns = 30;
void ErrMsg(const char* line1, const char* line2, int (*waitKey)() = getch);
