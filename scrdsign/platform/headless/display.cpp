// PLATFORM      headless: no window; the surface stays in memory for tests.
// LIMITATIONS   nothing is shown; a present is only counted, and the screen
//               in words only recorded, for tests to read. Pictures of the
//               surface are written by tests (platform/picture), never by
//               the backend.
// CONFIGURATION none; tests choose what backend_open returns
//               (headless::set_open_result).
// DEPENDENCIES  none.
#include <string>
#include <vector>

#include "../core.h"
#include "headless.h"

namespace {

struct DisplayState {
    bool open;                       // between backend_open and backend_close
    int open_result;                 // what the next backend_open returns
    int presents;                    // changed surfaces handed over since reset
    std::vector<std::string> words;  // the screen in words since reset, a line a change
    bool keep_words = true;          // words are recorded; reset() sets it again
};
DisplayState g_display = {false, grOk, 0, {}};

std::string quoted(const char* text) {
    return std::string("\"") + text + "\"";
}

}  // namespace

int backend_open() {
    if (g_display.open_result != grOk) return g_display.open_result;
    g_display.open = true;
    return grOk;
}

void backend_close() {
    g_display.open = false;
}

// The Port's present: the core's surface is the picture, and the kit keeps
// it; nothing to copy or show.
void headless::internal::count_present() {
    ++g_display.presents;
}

// The Port's words: one line a change, as headless::words() shows them.
void headless::internal::record_words(const WordsEvent& e) {
    if (!g_display.keep_words) return;
    std::string line;
    switch (e.kind) {
        case WordsKind::kScreen:
            line = "screen " + quoted(e.text);
            break;
        case WordsKind::kControl:
            line = "control " + std::to_string(e.id) +
                   (e.role == kWordsChoice ? " choice " : " field ") + quoted(e.label) + " = " +
                   quoted(e.text);
            break;
        case WordsKind::kFocus:
            line = "focus " + std::to_string(e.id);
            break;
        case WordsKind::kEdit:
            line = "edit " + quoted(e.text) + " caret " + std::to_string(e.caret) + " of " +
                   std::to_string(e.limit);
            break;
        case WordsKind::kEditEnd:
            line = "edit end";
            break;
        case WordsKind::kPopup:
            line = "popup " + quoted(e.text);
            if (e.limit > 0) line += " in rows of " + std::to_string(e.limit);
            break;
        case WordsKind::kPopupEnd:
            line = "popup end";
            break;
        case WordsKind::kSay:
            line = (e.urgency == kWordsAssertive ? "say! " : "say ") + quoted(e.text);
            break;
        case WordsKind::kProgress:
            line = "progress " + std::to_string(e.id) + " of " + std::to_string(e.limit);
            break;
        case WordsKind::kArea:
            line = "area " + std::to_string(e.area[0]) + " " + std::to_string(e.area[1]) + " " +
                   std::to_string(e.area[2]) + " " + std::to_string(e.area[3]);
            break;
    }
    g_display.words.push_back(line);
}

namespace headless {

const std::vector<std::string>& words() {
    core_words_flush();  // what waits for the program's next wait
    return g_display.words;
}

void keep_words(bool keep) {
    g_display.keep_words = keep;
}

void reset() {
    internal::reset_display();
    internal::reset_input();
    internal::reset_clock();
    internal::reset_sound();
}

int present_count() {
    return g_display.presents;
}
void set_open_result(int code) {
    g_display.open_result = code;
}
bool is_open() {
    return g_display.open;
}

}  // namespace headless

void headless::internal::reset_display() {
    g_display = {false, grOk, 0, {}};
}
