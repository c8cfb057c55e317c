// The screen in words (words.h): what holds now, layer by layer, so that a
// call that repeats it reaches no backend; the rest goes over the contract
// (backend_words) with its texts in UTF-8. What is spoken waits in a batch
// until the program's next wait (core_words_flush).
#include "words.h"

#include <cstdint>
#include <string>

#include "backend.h"
#include "core.h"
#include "cp437.h"

namespace {

struct Control {
    bool used;  // said since its layer began
    WordsRole role;
    std::string label, value;  // code page 437, as the program said them
};

struct Layer {
    bool open;  // the screen once words_screen was said; a pop-up while it shows
    Control controls[kWordsControls];
    int focus;  // the keys' control, -1 for none
};

// What the words say now. Layer 0 is the screen, layer 1 the pop-up over it.
struct WordsState {
    Layer layers[2];
    bool editing;       // the top layer's focused control is being edited
    std::string text;   // the edit's text so far, code page 437
    int caret, limit;   // the edit's caret and its most characters
    int done, total;    // the pop-up's task's progress, total 0 before any
    uint32_t saidMs;    // when its progress was last said
    int area[4];        // where the focus is on the screen, all -1 before any
    std::string batch;  // what waits to be said, code page 437, in order
    // The open pop-up's title while it waits to be said: said before what is
    // said next, or dropped once choices come to name the pop-up (the focus
    // on one says their name), so that it is heard once.
    std::string popupTitle;
    WordsUrgency urgency;  // the batch's: assertive once any of it is
    std::string utf8a;     // the event's texts in UTF-8, kept until it returns
    std::string utf8b;
};
WordsState g_words;

Layer& top() {
    return g_words.layers[g_words.layers[1].open ? 1 : 0];
}

// Adds `text` to what is said at the next wait, after what is there: a
// line that ends without a stop gets one, so the lines are heard apart. An
// error makes the whole batch assertive, so that it is heard at once and
// still in the screen's order.
void add(const std::string& line, WordsUrgency urgency = kWordsPolite);

// The pop-up's title, if it still waits, goes into the batch now.
void add_popup_title() {
    if (g_words.popupTitle.empty()) return;
    const std::string title = g_words.popupTitle;
    g_words.popupTitle.clear();
    add(title);
}

void add(const std::string& line, WordsUrgency urgency) {
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) return;
    add_popup_title();
    const std::string text = line.substr(first, line.find_last_not_of(' ') - first + 1);
    std::string& batch = g_words.batch;
    if (urgency == kWordsAssertive) g_words.urgency = kWordsAssertive;
    if (!batch.empty()) {
        const char last = batch.back();
        batch += last == '.' || last == '!' || last == '?' || last == ':' ? " " : ". ";
    }
    batch += text;
}

// The focused control of the top layer, or null.
const Control* focused() {
    const Layer& layer = top();
    return layer.focus >= 0 && layer.controls[layer.focus].used ? &layer.controls[layer.focus]
                                                                : nullptr;
}

// The focused control's label, or "".
std::string focused_label() {
    const Control* control = focused();
    return control ? control->label : "";
}

// A text as said: "empty" for none.
std::string spoken(const std::string& text) {
    return text.empty() ? "empty" : text;
}

// Appends code point `c` to `out` in UTF-8.
void append_utf8(uint32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void to_utf8(const std::string& cp437, std::string& out) {
    out.clear();
    for (unsigned char byte : cp437)
        append_utf8(byte < 0x20 || byte >= 0x7F ? unicode_of_cp437(byte) : byte, out);
}

// Words are for a screen that shows: nothing is said outside graphics mode.
void send(WordsKind kind, int id = -1, const std::string& label = "", const std::string& text = "",
          WordsRole role = kWordsField, WordsUrgency urgency = kWordsPolite) {
    if (!g_platform.graphics_on) return;
    to_utf8(label, g_words.utf8a);
    to_utf8(text, g_words.utf8b);
    WordsEvent event = {kind,
                        id,
                        role,
                        urgency,
                        g_words.utf8a.c_str(),
                        g_words.utf8b.c_str(),
                        g_words.caret,
                        g_words.limit,
                        {0, 0, 0, 0}};
    if (kind == WordsKind::kArea)
        for (int i = 0; i < 4; ++i) event.area[i] = g_words.area[i];
    backend_words(event);
}

// The caret and limit fields carry other things for some kinds.
void send_counts(WordsKind kind, int id, int caret, int limit, const std::string& text = "") {
    const int caret_was = g_words.caret, limit_was = g_words.limit;
    g_words.caret = caret;
    g_words.limit = limit;
    send(kind, id, "", text);
    g_words.caret = caret_was;
    g_words.limit = limit_was;
}

void clear_layer(Layer& layer) {
    layer.open = false;
    for (Control& c : layer.controls) c = Control{};
    layer.focus = -1;
}

void end_edit() {
    if (!g_words.editing) return;
    g_words.editing = false;
    send(WordsKind::kEditEnd);
}

void reset_progress() {
    g_words.done = g_words.total = 0;
    g_words.saidMs = 0;
}

// Everything but what waits to be said.
void reset_layers() {
    for (Layer& layer : g_words.layers) clear_layer(layer);
    g_words.editing = false;
    g_words.text.clear();
    g_words.caret = g_words.limit = 0;
    reset_progress();
    for (int& a : g_words.area) a = -1;
}

}  // namespace

void core_reset_words() {
    reset_layers();
    g_words.batch.clear();
    g_words.urgency = kWordsPolite;
    g_words.popupTitle.clear();
}

void core_words_flush() {
    add_popup_title();
    if (g_words.batch.empty()) return;
    const std::string text = g_words.batch;
    const WordsUrgency urgency = g_words.urgency;
    g_words.batch.clear();
    g_words.urgency = kWordsPolite;
    send(WordsKind::kSay, -1, "", text, kWordsField, urgency);
}

void core_words_refused(uint32_t code_point) {
    core_words_flush();
    if (!g_platform.graphics_on) return;
    std::string text;
    append_utf8(code_point, text);
    text += " cannot be typed";
    // Already UTF-8: past the code page conversion.
    WordsEvent event = {WordsKind::kSay, -1, kWordsField, kWordsPolite, "",
                        text.c_str(),    0,  0,           {0, 0, 0, 0}};
    backend_words(event);
}

void words_screen(const char* title) {
    add_popup_title();
    reset_layers();
    g_words.layers[0].open = true;
    const std::string t = title ? title : "";
    send(WordsKind::kScreen, -1, "", t);
    add(t);
}

void words_control(int id, WordsRole role, const char* label, const char* value) {
    if (id < 0 || id >= kWordsControls) return;
    Layer& layer = top();
    Control& c = layer.controls[id];
    if (id == layer.focus) end_edit();
    const std::string l = label ? label : "", v = value ? value : "";
    if (c.used && c.role == role && c.label == l && c.value == v) return;
    if (&layer == &g_words.layers[1] && role == kWordsChoice) g_words.popupTitle.clear();
    c = Control{true, role, l, v};
    send(WordsKind::kControl, id, l, v, role);
}

void words_focus(int id) {
    if (id < -1 || id >= kWordsControls) return;
    Layer& layer = top();
    if (layer.focus == id) return;
    end_edit();
    layer.focus = id;
    send(WordsKind::kFocus, id);
}

void words_edit(const char* text, int caret, int limit) {
    const std::string t = text ? text : "";
    if (g_words.editing && g_words.text == t && g_words.caret == caret && g_words.limit == limit)
        return;
    if (!g_words.editing) {
        const std::string label = focused_label();
        add((label.empty() ? "Editing" : "Editing " + label) + ": " + spoken(t));
    }
    g_words.editing = true;
    g_words.text = t;
    g_words.caret = caret;
    g_words.limit = limit;
    send(WordsKind::kEdit, top().focus, "", t);
}

void words_edit_end(WordsEditEnd how) {
    if (!g_words.editing) return;
    // "Name kept: Anne", "Name unchanged: Ann"; "Kept: Anne" with no label.
    const Control* control = focused();
    const std::string label = focused_label();
    const bool kept = how == kWordsKept;
    const std::string line =
        label.empty() ? (kept ? "Kept" : "Unchanged") : label + (kept ? " kept" : " unchanged");
    add(line + ": " + spoken(kept ? g_words.text : control ? control->value : ""));
    end_edit();
}

void words_popup(const char* title, int columns) {
    words_popup_end();
    end_edit();
    clear_layer(g_words.layers[1]);
    g_words.layers[1].open = true;
    reset_progress();
    const std::string t = title ? title : "";
    send_counts(WordsKind::kPopup, -1, 0, columns > 0 ? columns : 0, t);
    g_words.popupTitle = t;
}

void words_popup_end() {
    if (!g_words.layers[1].open) return;
    add_popup_title();
    end_edit();
    clear_layer(g_words.layers[1]);
    reset_progress();
    send(WordsKind::kPopupEnd);
}

void words_say(const char* text, WordsUrgency urgency) {
    add(text ? text : "", urgency);
}

void words_progress(int done, int total) {
    if (total <= 0 || done < 0 || done > total) return;
    if (g_words.total == total && g_words.done == done) return;
    const bool first = g_words.total == 0;
    g_words.done = done;
    g_words.total = total;
    send_counts(WordsKind::kProgress, done, 0, total);
    const uint32_t now = backend_clock_ms();
    if (!first && now - g_words.saidMs < kWordsProgressSayMs) return;
    g_words.saidMs = now;
    add(total == 100 ? std::to_string(done) + "%"
                     : std::to_string(done) + " of " + std::to_string(total));
}

void words_area(int left, int top, int right, int bottom) {
    const int area[4] = {left, top, right, bottom};
    bool same = true;
    for (int i = 0; i < 4; ++i) same = same && g_words.area[i] == area[i];
    if (same) return;
    for (int i = 0; i < 4; ++i) g_words.area[i] = area[i];
    send(WordsKind::kArea);
}
