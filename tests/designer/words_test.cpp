// The design screen in words: the form as controls, a move of the marker
// (its field and where it lies) said once and a blink never, and each edit's
// words in order (the line editor's opening, text and caret, and what it
// kept or gave back; the picker's grid and outcome; the field's new value).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case.h"
#include "design.h"
#include "headless.h"
#include "key_codes.h"
#include "screen_test.h"

namespace {

using support::kAltN;
using support::kDown;
using support::kEnter;
using support::kEsc;
using support::kRight;
using support::kUp;
using Lines = std::vector<std::string>;

// What the form says when it is drawn: its heading, the eight fields with
// the defaults, the marker on the first, and as the first key is waited for
// the heading and the legend in one message.
const Lines kForm = {
    "screen \"Main Menu Design\"",
    "control 0 field \"Program Title\" = \"A Skeleton Program\"",
    "control 1 field \"Author Name\" = \"Written with Zentrello v1.01\"",
    "control 2 field \"Menu Prompt\" = \"Enter your choice :\"",
    "control 3 field \"BackGround Color\" = \"8, dark grey\"",
    "control 4 field \"Border Color\" = \"7, light grey\"",
    "control 5 field \"Border Text Color\" = \"0, black\"",
    "control 6 field \"Menu Color\" = \"9, light blue\"",
    "control 7 field \"Menu Text Color\" = \"15, white\"",
    "area 95 143 508 155",
    "focus 0",
    "say \"Main Menu Design. <Arrow Keys> Move Option, <Spacebar> Change, <Alt>+<N> Proceed Next\"",
};

// Where each field lies, from the marker to the text field's end or to where
// its picker opens (the form's field table).
const char* const kAreas[8] = {
    "area 95 143 508 155", "area 95 164 508 176", "area 95 184 443 196", "area 95 214 275 222",
    "area 95 232 245 240", "area 95 253 285 261", "area 95 271 225 279", "area 95 289 265 297",
};

// The marker moved to `field`: where it is, then the focus.
Lines Marked(int field) {
    return {kAreas[field], "focus " + std::to_string(field)};
}

// The picker's sixteen choices, the first focused, as it opens at (x, y).
Lines PickerOpens(int x, int y) {
    Lines lines = {"popup \"Colours\" in rows of 4",
                   "area " + std::to_string(x - 1) + " " + std::to_string(y - 1) + " " +
                       std::to_string(x + 44) + " " + std::to_string(y + 44)};
    const char* names[16] = {"black",     "blue",          "green",       "cyan",
                             "red",       "magenta",       "brown",       "light grey",
                             "dark grey", "light blue",    "light green", "light cyan",
                             "light red", "light magenta", "yellow",      "white"};
    for (int i = 0; i < 16; ++i)
        lines.push_back("control " + std::to_string(i) + " choice \"Colour\" = \"" +
                        std::to_string(i) + ", " + names[i] + "\"");
    lines.push_back("focus 0");
    return lines;
}

Lines Join(std::vector<Lines> parts) {
    Lines all;
    for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

std::string Shown(const Lines& lines) {
    std::string out;
    for (const std::string& l : lines) out += "  " + l + "\n";
    return out;
}

struct Session {
    const char* name;
    std::vector<headless::Key> keys;
    int result;
    Lines after_form;  // what is said after the form, in order
};

class DesignWordsTest : public ScreenTest {};

TEST_F(DesignWordsTest, SessionsSayWhatTheScreenMeans) {
    const headless::Key late_down = {kDown, 2000};  // after some six blinks
    const std::vector<Session> sessions = {
        {"Esc at once", {{kEsc}}, 0, {}},
        {"Down, Down, Up: each move once",
         {{kDown}, {kDown}, {kUp}, {kEsc}},
         0,
         Join({Marked(1), Marked(2), Marked(1)})},
        {"Up from the first field wraps to the last", {{kUp}, {kAltN}}, 1, Marked(7)},
        {"blinks say nothing", {late_down, {kEsc}}, 0, Marked(1)},
        {"author: Backspace, X, Enter",
         {{kDown}, {kEnter}, {8}, {'X'}, {kEnter}, {kEsc}},
         0,
         Join({Marked(1),
               {"edit \"Written with Zentrello v1.01\" caret 28 of 33",
                "say \"Editing Author Name: Written with Zentrello v1.01\"",
                "edit \"Written with Zentrello v1.0\" caret 27 of 33",
                "edit \"Written with Zentrello v1.0X\" caret 28 of 33", "edit end",
                "control 1 field \"Author Name\" = \"Written with Zentrello v1.0X\"",
                "say \"Author Name kept: Written with Zentrello v1.0X\""}})},
        {"title typed, then Esc: the value stays",
         {{kEnter}, {'!'}, {kEsc}, {kEsc}},
         0,
         {"edit \"A Skeleton Program\" caret 18 of 33",
          "say \"Editing Program Title: A Skeleton Program\"",
          "edit \"A Skeleton Program!\" caret 19 of 33", "edit end",
          "say \"Program Title unchanged: A Skeleton Program\""}},
        {"prompt filled to 25, two more refused: the sentence once, then a cue",
         {{kDown},
          {kDown},
          {kEnter},
          {'a'},
          {'b'},
          {'c'},
          {'d'},
          {'e'},
          {'f'},
          {'g'},
          {'h'},
          {kEnter},
          {kEsc}},
         0,
         Join({Marked(1),
               Marked(2),
               {"edit \"Enter your choice :\" caret 19 of 25",
                "say \"Editing Menu Prompt: Enter your choice :\"",
                "edit \"Enter your choice :a\" caret 20 of 25",
                "edit \"Enter your choice :ab\" caret 21 of 25",
                "edit \"Enter your choice :abc\" caret 22 of 25",
                "edit \"Enter your choice :abcd\" caret 23 of 25",
                "edit \"Enter your choice :abcde\" caret 24 of 25",
                "edit \"Enter your choice :abcdef\" caret 25 of 25", "say \"Full: 25 characters\"",
                "say \"Full\"", "say \"Full\"", "edit end",
                "control 2 field \"Menu Prompt\" = \"Enter your choice :abcdef\"",
                "say \"Menu Prompt kept: Enter your choice :abcdef\""}})},
        {"background picked: Right, Down, Enter",
         {{kDown}, {kDown}, {kDown}, {kEnter}, {kRight}, {kDown}, {kEnter}, {kEsc}},
         0,
         Join({Marked(1),
               Marked(2),
               Marked(3),
               PickerOpens(275, 214),
               {"focus 1", "focus 5", "popup end",
                "control 3 field \"BackGround Color\" = \"5, magenta\"", kAreas[3]}})},
        {"menu colour abandoned: the value stays",
         {{kUp}, {kUp}, {' '}, {kRight}, {kEsc}, {kEsc}},
         0,
         Join({Marked(7),
               Marked(6),
               PickerOpens(225, 271),
               {"focus 1", "popup end", kAreas[6], "say \"Nothing picked\""}})},
        {"the same colour picked again: the field says nothing new",
         {{kUp}, {kUp}, {kEnter}, {kDown}, {kDown}, {kRight}, {kEnter}, {kEsc}},
         0,
         Join({Marked(7),
               Marked(6),
               PickerOpens(225, 271),
               {"focus 4", "focus 8", "focus 9", "popup end", kAreas[6]}})},
    };
    for (const Session& s : sessions) {
        SCOPED_TRACE(support::Case(s.name).With("keys", s.keys.size()));
        closegraph();
        headless::reset();
        int driver = DETECT, mode;
        initgraph(&driver, &mode, "");
        for (const headless::Key& k : s.keys) headless::press(k.key, k.at_ms);
        EXPECT_EQ(ScrDesign(), s.result);
        const Lines expected = Join({kForm, s.after_form});
        EXPECT_EQ(headless::words(), expected) << "said:\n"
                                               << Shown(headless::words()) << "expected:\n"
                                               << Shown(expected);
    }
}

}  // namespace
