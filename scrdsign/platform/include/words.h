// The screen in words: what the screen means, told by the program from its
// own state (never read off the pixels), for a user who cannot see it. A
// backend with a screen reader's means (the browser's accessibility tree)
// shows it there and speaks the messages; the others ignore it.
//
// The words are kept in layers: the screen, and over it at most one pop-up
// at a time (a picker, a run's progress). Controls belong to the topmost
// layer. Each call states what holds now; one that repeats what already
// holds is dropped here, so nothing reaches the backend while nothing
// changes. Texts are code page 437, as drawn.
//
// What is spoken (the titles, the messages, what an edit did, the progress
// now and then) is gathered between two waits of the program and said as one
// message, in the order the program said it, when it next waits for a key or
// a delay: a screen drawn in one go is heard in one go, in its order.
#pragma once

// Controls a layer holds, ids 0 to kWordsControls - 1.
constexpr int kWordsControls = 16;

// What kind of thing a control is.
enum WordsRole {
    kWordsField = 0,   // a setting with a value, which Enter changes (a form's field)
    kWordsChoice = 1,  // one option of a set, the keys' one is the choice (a colour)
};

// How a message interrupts: polite waits for what is being said, assertive
// (an error) goes first.
enum WordsUrgency {
    kWordsPolite = 0,
    kWordsAssertive = 1,
};

// A new screen named `title`: the title is said once, in the order of the
// messages, and the previous screen's controls, focus and any pop-up are gone.
void words_screen(const char* title);
// Control `id` of the topmost layer and its value now: `label` names it,
// `value` is what it holds ("1, blue"). Ends an edit of that control.
void words_control(int id, WordsRole role, const char* label, const char* value);
// The control of the topmost layer that the keys act on now; -1 for none.
void words_focus(int id);
// The focused control is being edited as one line of text: `text` so far,
// the caret `caret` characters from its start, at most `limit` characters.
// The first call of an edit says that the control is edited and its text.
void words_edit(const char* text, int caret, int limit);
// How an edit ended: its text kept, or given up for the value before it.
enum WordsEditEnd {
    kWordsKept = 0,
    kWordsCancelled = 1,
};
// The edit of the focused control has ended, and says how: kept, with the
// edit's text, or cancelled, with the control's value (which still holds).
// The control's value is as it last said, until the caller says another.
void words_edit_end(WordsEditEnd how);
// A pop-up named `title` opens over the screen, with controls of its own;
// words_popup_end closes it, and the screen's controls and focus are the
// keys' again. Its choices stand in rows of `columns` (the keys move in a
// grid), or in one list where that is 0. The title is said once: by the
// choices, which carry it as their name, or, in a pop-up without choices
// (a task's progress), in the messages.
void words_popup(const char* title, int columns = 0);
void words_popup_end();
// Where on the screen the keys' focus is now: the pixels from (left, top)
// to (right, bottom) inclusive, that a magnifier keeps in view (the marked
// field, an open picker, a pop-up).
void words_area(int left, int top, int right, int bottom);
// A message on the screen, said once, after those before it.
void words_say(const char* text, WordsUrgency urgency = kWordsPolite);
// A long task in the topmost pop-up has done `done` of `total` (its
// measure, 100 for a percentage). The first value of a pop-up is said,
// then one every kWordsProgressSayMs at most while it changes; the task's
// own message says its end.
void words_progress(int done, int total);
constexpr unsigned kWordsProgressSayMs = 3000;
