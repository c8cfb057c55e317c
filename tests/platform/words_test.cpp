// The screen in words as it crosses to the backend: repeats of what holds
// dropped, layers kept apart, what is spoken gathered into one message a
// wait, texts in UTF-8, and nothing said outside graphics mode.
#include "words.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "case.h"
#include "console.h"
#include "core.h"
#include "graphics.h"
#include "headless.h"
#include "keys.h"
#include "kit.h"
#include "screen_test.h"

namespace {

using Lines = std::vector<std::string>;

// Adds nothing to ScreenTest but a suite name of its own.
class WordsTest : public ScreenTest {};

// Each row makes its calls in a fresh graphics session and compares the lines the headless backend
// recorded. State changes are recorded as they happen, while speech waits for kbhit, delay,
// closegraph or the final reading of the lines. That is why a say line often comes after calls
// made later than the words it holds.
TEST_F(WordsTest, OnlyChangesReachTheBackend) {
    const struct {
        const char* name;
        std::function<void()> calls;
        // The exact lines in order, so a repeat that slips through fails the row just as a missing
        // line does.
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
             // Here -1 means that nothing has the focus and is passed on, unlike the -2 in the
             // next row, which is dropped.
             words_focus(-1);
         },
         {"focus 1", "focus -1"}},
        {"ids outside the layer are dropped",
         [] {
             // Ids run from 0 to kWordsControls - 1, so this is the first one past the end.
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
             words_edit_end(kWordsKept);
             // No edit is open any more, so this second end gives neither a line nor speech.
             words_edit_end(kWordsKept);
             words_edit("a", 1, 5);
             // Moving the focus closes the open edit first, so "edit end" comes before "focus 1".
             // An edit closed this way speaks its opening text but no "Kept".
             words_focus(1);
         },
         {"focus 0", "edit \"ab\" caret 2 of 5", "edit \"a\" caret 1 of 5", "edit end",
          "edit \"a\" caret 1 of 5", "edit end", "focus 1",
          "say \"Editing: ab. Kept: a. Editing: a\""}},
        {"an edit says its opening, and what holds when kept or cancelled",
         [] {
             words_control(0, kWordsField, "Name", "Ann");
             words_focus(0);
             words_edit("Ann", 3, 5);
             words_edit("Anne", 4, 5);
             words_edit_end(kWordsKept);
             // This wait sends the first edit's speech, which is why the row expects two messages
             // and not one.
             kbhit();
             // The control must hold the kept text before the next edit, because a cancelled edit
             // speaks the control's value: "Name unchanged: Anne", not the empty text last typed.
             words_control(0, kWordsField, "Name", "Anne");
             words_edit("Anne", 4, 5);
             words_edit("", 0, 5);
             words_edit_end(kWordsCancelled);
         },
         {"control 0 field \"Name\" = \"Ann\"", "focus 0", "edit \"Ann\" caret 3 of 5",
          "edit \"Anne\" caret 4 of 5", "edit end", "say \"Editing Name: Ann. Name kept: Anne\"",
          "control 0 field \"Name\" = \"Anne\"", "edit \"Anne\" caret 4 of 5",
          "edit \"\" caret 0 of 5", "edit end",
          "say \"Editing Name: Anne. Name unchanged: Anne\""}},
        {"what is said between two waits is one message, titles in their place",
         [] {
             words_say("www.example");
             // The screen line keeps the title's trailing space, but speech trims it and adds a
             // full stop. "Go on!" ends in a mark of its own and gets none, and the text of blanks
             // below is left out.
             words_screen("Start ");
             words_say("Go on!");
             words_say("   ");
             words_say("Keys");
             delay(10);
             words_say("Next");
             delay(10);
             delay(10);
         },
         {"screen \"Start \"", "say \"www.example. Start. Go on! Keys\"", "say \"Next\""}},
        {"an error makes its batch assertive, still in order",
         [] {
             words_say("[ Done ]");
             // One assertive text raises the whole batch, including the "[ Done ]" that waited
             // before it. After the wait, "Later" starts a new batch at the normal level.
             words_say("Menu.c: disk full", kWordsAssertive);
             kbhit();
             words_say("Later");
         },
         {"say! \"[ Done ]. Menu.c: disk full\"", "say \"Later\""}},
        {"a pop-up has controls of its own, which name it; the screen's hold after it",
         [] {
             words_control(0, kWordsField, "Colour", "1, blue");
             words_focus(0);
             words_popup("Colours");
             // This is control 0 of the pop-up's own layer and does not replace the screen's
             // control 0. When the pop-up ends, the screen's control and focus still hold, so
             // repeating them below gives no lines.
             words_control(0, kWordsChoice, "Colour", "1, blue");
             words_focus(0);
             words_popup_end();
             words_popup_end();
             words_control(0, kWordsField, "Colour", "1, blue");
             words_focus(0);
         },
         {"control 0 field \"Colour\" = \"1, blue\"", "focus 0", "popup \"Colours\"",
          "control 0 choice \"Colour\" = \"1, blue\"", "focus 0", "popup end"}},
        {"progress: the first value said, then one a few seconds at most",
         [] {
             words_popup("Work", 4);
             words_progress(0, 100);
             words_progress(0, 100);
             words_progress(40, 100);
             // Stops 100 ms short of the interval, so the 50 that follows is recorded but not
             // spoken. The next delay completes the interval and 60 is spoken.
             delay(kWordsProgressSayMs - 100);
             words_progress(50, 100);
             delay(100);
             words_progress(60, 100);
             // A value above its total is dropped, so no line follows "progress 60 of 100".
             words_progress(150, 100);
             // Opening a pop-up over another ends the first one, and the new one's first value is
             // spoken without waiting for the interval. A total of 100 is spoken as a percentage,
             // other totals as "2 of 7".
             words_popup("More work");
             words_progress(2, 7);
         },
         {"popup \"Work\" in rows of 4", "progress 0 of 100", "progress 40 of 100",
          "say \"Work. 0%\"", "progress 50 of 100", "progress 60 of 100", "popup end",
          "popup \"More work\"", "progress 2 of 7", "say \"60%. More work. 2 of 7\""}},
        {"a character that cannot be typed is said at once, after what waited",
         [] {
             words_say("Typed");
             // A refusal does not wait: it sends "Typed" first to keep the order, then goes out as
             // a message of its own.
             core_words_refused(0x20AC);
             core_words_refused('~');
         },
         {"say \"Typed\"", "say \"\xE2\x82\xAC cannot be typed\"", "say \"~ cannot be typed\""}},
        {"the window's typed text: a character it cannot type is refused",
         [] {
             kit::queue_press(kKeyText, 0, false);
             // Only the euro is refused out of this text; the 'a' before it can be typed and
             // causes no speech.
             kit::queue_text("a\xE2\x82\xAC", 0);
             kit::clear_keys();
         },
         {"say \"\xE2\x82\xAC cannot be typed\""}},
        {"a pop-up's title is said where no choices name it, once either way",
         [] {
             words_popup("Busy");
             words_popup_end();
             words_popup("Pick", 4);
             words_control(0, kWordsChoice, "Colour", "0, black");
             // With a choice in focus the title "Pick" is not spoken, so the wait below sends only
             // "Busy", left over from the pop-up that had no choices.
             words_focus(0);
             kbhit();
             words_popup_end();
         },
         {"popup \"Busy\"", "popup end", "popup \"Pick\" in rows of 4",
          "control 0 choice \"Colour\" = \"0, black\"", "focus 0", "say \"Busy\"", "popup end"}},
        {"an area said twice, then moved",
         [] {
             words_area(1, 2, 3, 4);
             words_area(1, 2, 3, 4);
             words_area(1, 2, 3, 5);
         },
         {"area 1 2 3 4", "area 1 2 3 5"}},
        {"a message is said every time it is said",
         [] {
             words_say("Saved");
             words_say("Saved");
             words_say("Disk full", kWordsAssertive);
         },
         {"say! \"Saved. Saved. Disk full\""}},
        {"a new screen forgets the old one's controls",
         [] {
             words_control(3, kWordsField, "A", "1");
             words_screen("Next");
             // The same control as before the new screen, yet it is sent again, because
             // words_screen clears what the earlier calls had set.
             words_control(3, kWordsField, "A", "1");
         },
         {"control 3 field \"A\" = \"1\"", "screen \"Next\"", "control 3 field \"A\" = \"1\"",
          "say \"Next\""}},
        {"code page 437 becomes UTF-8",
         [] { words_say("caf\x82 \x02 \xDB \x10"); },
         {"say \"caf\xC3\xA9 \xE2\x98\xBB \xE2\x96\x88 \xE2\x96\xBA\""}},
        {"outside graphics mode nothing is said; what waited is said as the screen closes",
         [] {
             words_say("last");
             // Closing sends what waits before graphics mode ends; the calls after it leave no
             // trace.
             closegraph();
             words_say("gone");
             words_screen("gone");
         },
         {"say \"last\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(support::Case(c.name));
        // Closing comes before the reset because it can still send speech left from the row
        // before, which would otherwise land in this row's lines.
        closegraph();
        headless::reset();
        int driver = DETECT, mode;
        initgraph(&driver, &mode, "");
        c.calls();
        EXPECT_EQ(headless::words(), c.said) << support::Case(c.name);
    }
}

}  // namespace
