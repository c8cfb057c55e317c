// The screen in words (words.h): what holds now, layer by layer, so that a
// call that repeats it reaches no backend; the rest goes over the contract
// (backend_words) with its texts in UTF-8.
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
    int progress;       // the pop-up's steps done, -1 before any
    int area[4];        // where the focus is on the screen, all -1 before any
    std::string utf8a;  // the event's texts in UTF-8, kept until it returns
    std::string utf8b;
};
WordsState g_words;

Layer& top() {
    return g_words.layers[g_words.layers[1].open ? 1 : 0];
}

void to_utf8(const std::string& cp437, std::string& out) {
    out.clear();
    for (unsigned char byte : cp437) {
        const uint32_t c = byte < 0x20 || byte >= 0x7F ? unicode_of_cp437(byte) : byte;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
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

}  // namespace

void core_reset_words() {
    for (Layer& layer : g_words.layers) clear_layer(layer);
    g_words.editing = false;
    g_words.text.clear();
    g_words.caret = g_words.limit = 0;
    g_words.progress = -1;
    for (int& a : g_words.area) a = -1;
}

void words_screen(const char* title) {
    core_reset_words();
    g_words.layers[0].open = true;
    send(WordsKind::kScreen, -1, "", title ? title : "");
}

void words_control(int id, WordsRole role, const char* label, const char* value) {
    if (id < 0 || id >= kWordsControls) return;
    Layer& layer = top();
    Control& c = layer.controls[id];
    if (id == layer.focus) end_edit();
    const std::string l = label ? label : "", v = value ? value : "";
    if (c.used && c.role == role && c.label == l && c.value == v) return;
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
    g_words.editing = true;
    g_words.text = t;
    g_words.caret = caret;
    g_words.limit = limit;
    send(WordsKind::kEdit, top().focus, "", t);
}

void words_edit_end() {
    end_edit();
}

void words_popup(const char* title) {
    words_popup_end();
    end_edit();
    clear_layer(g_words.layers[1]);
    g_words.layers[1].open = true;
    g_words.progress = -1;
    send(WordsKind::kPopup, -1, "", title ? title : "");
}

void words_popup_end() {
    if (!g_words.layers[1].open) return;
    end_edit();
    clear_layer(g_words.layers[1]);
    g_words.progress = -1;
    send(WordsKind::kPopupEnd);
}

void words_say(const char* text, WordsUrgency urgency) {
    send(WordsKind::kSay, -1, "", text ? text : "", kWordsField, urgency);
}

void words_step() {
    g_words.progress = g_words.progress < 0 ? 1 : g_words.progress + 1;
    send(WordsKind::kProgress, g_words.progress);
}

void words_area(int left, int top, int right, int bottom) {
    const int area[4] = {left, top, right, bottom};
    bool same = true;
    for (int i = 0; i < 4; ++i) same = same && g_words.area[i] == area[i];
    if (same) return;
    for (int i = 0; i < 4; ++i) g_words.area[i] = area[i];
    send(WordsKind::kArea);
}
