// The line editor: append-and-erase editing of one line of text in place, in
// cells 8 pixels wide (the default 8 x 8 font, which the caller sets).
#include <cstring>
#include <string>

#include "console.h"
#include "graphics.h"
#include "keycodes.h"
#include "toolkit.h"
#include "words.h"

namespace {

constexpr int kCell = 8;               // pixels a character
constexpr unsigned kBlinkHalfMs = 80;  // cursor on, then off, each this long
const char kBlockCursor[] = "\xDB";    // while the field has room
const char kFullCursor[] = "_";        // once the field is full

// Copies at most kReadStrMax bytes of `from` and terminates the copy.
int CopyText(char* to, const char* from) {
    int length = 0;
    while (length < kReadStrMax && from[length] != '\0') {
        to[length] = from[length];
        ++length;
    }
    to[length] = '\0';
    return length;
}

// Said when a character fills the field; a key refused after that is only
// a short cue, not the sentence again.
void SayFull(int limit) {
    const std::string said = "Full: " + std::to_string(limit) + " characters";
    words_say(said.c_str());
}
const char kRefusedCue[] = "Full";

}  // namespace

// One blink cycle takes at most one key, so keys typed ahead are handled one
// a cycle in the order typed. The cursor has just been erased whenever a key
// is acted on, and so when editing ends; the drawing colour is then left at
// the background colour.
void ReadSTR(int x, int y, const char* initial, int maxLength, char* result) {
    // Kept apart from `initial`, so that `result` may be the caller's own
    // copy of the initial text.
    char original[kReadStrMax + 1];
    CopyText(original, initial);
    char text[kReadStrMax + 1];
    int length = CopyText(text, original);
    const int limit = maxLength < kReadStrMax ? maxLength : kReadStrMax;

    const int background = getpixel(x - 1, y);
    const int foreground = background < 7 ? 15 : 0;
    setcolor(foreground);
    outtextxy(x, y, text);
    // The caret stands after the last character: editing only appends and
    // erases there.
    words_edit(text, length, limit);

    for (;;) {
        const bool full = length >= limit;
        const char* cursor = full ? kFullCursor : kBlockCursor;
        const int cursor_x = x + kCell * (full ? length - 1 : length);

        setcolor(foreground);
        outtextxy(cursor_x, y, cursor);
        int key = -1;
        if (kbhit()) {
            key = getch();
        } else {
            delay(kBlinkHalfMs);
        }
        setcolor(background);
        outtextxy(cursor_x, y, cursor);
        if (!kbhit()) {
            delay(kBlinkHalfMs);
        } else if (key < 0) {
            key = getch();
        }

        switch (key) {
            case -1:
            case kKeyCtrlA:
            case kKeyTab:
                break;
            case kKeyExtendedFirst:
                getch();  // the scan code: no extended key edits the text
                break;
            case kKeyBackspace:
                if (length == 0) break;
                setcolor(background);
                outtextxy(x, y, text);
                text[--length] = '\0';
                setcolor(foreground);
                outtextxy(x, y, text);
                words_edit(text, length, limit);
                break;
            case kKeyEnter:
                std::memcpy(result, text, static_cast<size_t>(length) + 1);
                words_edit_end(kWordsKept);
                return;
            case kKeyEsc:
                std::memcpy(result, original, sizeof original);
                words_edit_end(kWordsCancelled);
                return;
            default:
                if (length >= limit) {
                    words_say(kRefusedCue);
                    break;
                }
                text[length++] = static_cast<char>(key);
                text[length] = '\0';
                setcolor(foreground);
                outtextxy(x, y, text);
                words_edit(text, length, limit);
                if (length == limit) SayFull(limit);
                break;
        }
    }
}
