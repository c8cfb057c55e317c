// The screen in words as it crosses to the backend: repeats of what holds
// dropped, layers kept apart, texts in UTF-8, and nothing said outside
// graphics mode.
#include "words.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "case.h"
#include "graphics.h"
#include "headless.h"
#include "screen_test.h"

namespace {

using Lines = std::vector<std::string>;

class WordsTest : public ScreenTest {};

TEST_F(WordsTest, OnlyChangesReachTheBackend) {
    const struct {
        const char* name;
        std::function<void()> calls;
        Lines said;
    } cases[] = {
        {"a control said twice, then changed",
         [] {
             words_control(2, kWordsField, "Name", "Ann");
             words_control(2, kWordsField, "Name", "Ann");
             words_control(2, kWordsField, "Name", "Anne");
         },
         {"control 2 field \"Name\" = \"Ann\"", "control 2 field \"Name\" = \"Anne\""}},
        {"the same focus twice, then none",
         [] {
             words_focus(1);
             words_focus(1);
             words_focus(-1);
         },
         {"focus 1", "focus -1"}},
        {"ids outside the layer are dropped",
         [] {
             words_control(kWordsControls, kWordsField, "Far", "x");
             words_control(-1, kWordsField, "Far", "x");
             words_focus(-2);
         },
         {}},
        {"an edit: repeats dropped, ended once, a focus ends it too",
         [] {
             words_focus(0);
             words_edit("ab", 2, 5);
             words_edit("ab", 2, 5);
             words_edit("a", 1, 5);
             words_edit_end();
             words_edit_end();
             words_edit("a", 1, 5);
             words_focus(1);
         },
         {"focus 0", "edit \"ab\" caret 2 of 5", "edit \"a\" caret 1 of 5", "edit end",
          "edit \"a\" caret 1 of 5", "edit end", "focus 1"}},
        {"a pop-up has controls of its own; the screen's hold after it",
         [] {
             words_control(0, kWordsField, "Colour", "1, blue");
             words_focus(0);
             words_popup("Colours");
             words_control(0, kWordsChoice, "Colour", "1, blue");
             words_focus(0);
             words_popup_end();
             words_popup_end();
             words_control(0, kWordsField, "Colour", "1, blue");
             words_focus(0);
         },
         {"control 0 field \"Colour\" = \"1, blue\"", "focus 0", "popup \"Colours\"",
          "control 0 choice \"Colour\" = \"1, blue\"", "focus 0", "popup end"}},
        {"steps count from the pop-up's opening",
         [] {
             words_popup("Work");
             words_step();
             words_step();
             words_popup("More work");
             words_step();
         },
         {"popup \"Work\"", "progress 1", "progress 2", "popup end", "popup \"More work\"",
          "progress 1"}},
        {"an area said twice, then moved",
         [] {
             words_area(1, 2, 3, 4);
             words_area(1, 2, 3, 4);
             words_area(1, 2, 3, 5);
         },
         {"area 1 2 3 4", "area 1 2 3 5"}},
        {"a message is said every time, with its urgency",
         [] {
             words_say("Saved");
             words_say("Saved");
             words_say("Disk full", kWordsAssertive);
         },
         {"say \"Saved\"", "say \"Saved\"", "say! \"Disk full\""}},
        {"a new screen forgets the old one's controls",
         [] {
             words_control(3, kWordsField, "A", "1");
             words_screen("Next");
             words_control(3, kWordsField, "A", "1");
         },
         {"control 3 field \"A\" = \"1\"", "screen \"Next\"", "control 3 field \"A\" = \"1\""}},
        {"code page 437 becomes UTF-8",
         [] { words_say("caf\x82 \x02 \xDB \x10"); },
         {"say \"caf\xC3\xA9 \xE2\x98\xBB \xE2\x96\x88 \xE2\x96\xBA\""}},
        {"outside graphics mode nothing is said",
         [] {
             closegraph();
             words_say("gone");
             words_screen("gone");
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(support::Case(c.name));
        closegraph();
        headless::reset();
        int driver = DETECT, mode;
        initgraph(&driver, &mode, "");
        c.calls();
        EXPECT_EQ(headless::words(), c.said);
    }
}

}  // namespace
