// PLATFORM      SDL2 on Linux: the screen in words (words.h) as an accessible
//               application on the desktop's accessibility bus, through ATK
//               and its AT-SPI bridge, for a screen reader (Orca) and the
//               braille display it drives. The tree:
//                 application "Zentrello"
//                   frame named by the screen's title (a window: activate)
//                     an entry per field: its label, its value; read-only
//                       until it is edited, then editable with text, caret
//                       and limit ("maxlength"), text and caret events
//                     a dialog per pop-up, named by its title, holding
//                       its choices (a list, or a table where they stand
//                       in rows), the keys' one selected and focused, and
//                       its task's progress bar (a value of its total)
//                     notifications: the messages, each shown once, in
//                       order, the last kKept of them kept
//               Titles are names, never spoken on their own: what is spoken
//               comes only in the core's messages, as on the page.
//               The focus follows the keys' control with a focus event.
// LIMITATIONS   the tree lives in a thread of its own, which takes the
//               changes in order from a queue and answers the bus even
//               while the program is busy; the program's thread never
//               touches ATK. A progress bar changes at most every
//               kStepEveryMs. Where the focus is on the screen
//               (words_area) is not given: the objects have no extents.
//               Keys reach the bus as they reach the program, with X's key
//               symbols and modifiers but no hardware code. Messages are
//               notifications, which a screen reader speaks as they show;
//               their urgency is the attribute "container-live".
// CONFIGURATION NO_AT_BRIDGE=1 keeps the window off the bus. Without an
//               accessibility bus (no AT_SPI_BUS_ADDRESS, and no session
//               bus that has org.a11y.Bus) no thread starts and nothing is
//               said, on standard error or elsewhere.
// DEPENDENCIES  ATK (Debian libatk1.0), its AT-SPI bridge (libatk-bridge2.0)
//               and GLib's main loop; libdbus-1 to look for the bus.
//
// Index: [QUEUE] the program's side: the changes handed to the thread;
// [NODES] the accessible objects; [TREE] the changes applied to them;
// [BRIDGE] the thread, the bus check and ATK's root.
#include <atk-bridge.h>
#include <atk/atk.h>
#include <dbus/dbus.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sdl2.h"

namespace {

// Messages kept in the frame; older ones are taken out, unspoken.
constexpr size_t kKept = 8;
// How long the words wait after the application has joined the bus.
constexpr guint kFirstWordsMs = 500;
// How long an edit's end waits for the program to say the value that holds.
constexpr guint kSettleMs = 100;
// A task's progress bar changes at most this often.
constexpr gint64 kStepEveryMs = 250;

// --- [QUEUE] -------------------------------------------------------------------

// One change, its texts copied out of the core's buffers; or a key.
struct Change {
    WordsKind kind;
    int id;
    WordsRole role;
    WordsUrgency urgency;
    std::string label, text;  // UTF-8
    int caret, limit;
    bool key;                 // a key, not a change: `text` is what it types
    AtkKeyEventStruct event;  // the key as the bus takes it (its string unset)
};

enum class Bridge { kUnknown, kStarting, kOn, kOff };

// Shared by the program's thread and the words' thread; every field under
// `lock`. Allocated once and never freed, so an exit on any thread finds it.
struct Queue {
    std::mutex lock;
    std::deque<Change> changes;  // in the order the program said them
    Bridge bridge = Bridge::kUnknown;
    bool woken = false;               // an idle call to drain is on its way
    GMainContext* context = nullptr;  // the thread's; set before kOn
};
Queue& queue() {
    static Queue* q = new Queue;
    return *q;
}

gboolean drain(gpointer);

bool set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// Whether any bus may be there at all: the check that costs nothing, made
// on the program's thread before a thread is started.
bool bus_may_be_there() {
    const char* off = std::getenv("NO_AT_BRIDGE");
    if (off && std::strcmp(off, "1") == 0) return false;
    if (set("AT_SPI_BUS_ADDRESS") || set("DBUS_SESSION_BUS_ADDRESS")) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st;
    return runtime && *runtime && stat((std::string(runtime) + "/bus").c_str(), &st) == 0;
}

void start_thread();

// Has the words' thread drain the queue, unless it is already asked to.
void wake(Queue& q) {
    if (q.bridge != Bridge::kOn || q.woken) return;
    q.woken = true;
    g_main_context_invoke(q.context, drain, nullptr);
}

// X's modifier bits (Shift, Lock, Control, Mod1 for Alt, Mod2 for Num Lock),
// which a screen reader's key bindings read.
guint x_modifiers(uint16_t mods) {
    return ((mods & KMOD_SHIFT) ? 1u : 0u) | ((mods & KMOD_CAPS) ? 2u : 0u) |
           ((mods & KMOD_CTRL) ? 4u : 0u) | ((mods & KMOD_ALT) ? 8u : 0u) |
           ((mods & KMOD_NUM) ? 16u : 0u);
}

// X's key symbol of a key: a typed character's own (Latin-1 symbols are the
// characters' codes), else the key's from the table.
guint x_keysym(SDL_Keycode key, const char* text) {
    // clang-format off
    static const struct { SDL_Keycode sdl; guint x; } kSymbols[] = {
        {SDLK_RETURN, 0xff0d},   {SDLK_ESCAPE, 0xff1b}, {SDLK_BACKSPACE, 0xff08},
        {SDLK_TAB, 0xff09},      {SDLK_DELETE, 0xffff}, {SDLK_HOME, 0xff50},
        {SDLK_LEFT, 0xff51},     {SDLK_UP, 0xff52},     {SDLK_RIGHT, 0xff53},
        {SDLK_DOWN, 0xff54},     {SDLK_PAGEUP, 0xff55}, {SDLK_PAGEDOWN, 0xff56},
        {SDLK_END, 0xff57},      {SDLK_INSERT, 0xff63}, {SDLK_KP_ENTER, 0xff8d},
        {SDLK_LSHIFT, 0xffe1},   {SDLK_RSHIFT, 0xffe2}, {SDLK_LCTRL, 0xffe3},
        {SDLK_RCTRL, 0xffe4},    {SDLK_CAPSLOCK, 0xffe5}, {SDLK_LALT, 0xffe9},
        {SDLK_RALT, 0xffea},     {SDLK_F1, 0xffbe},
    };
    // clang-format on
    const gunichar typed = text && *text ? g_utf8_get_char(text) : 0;
    if (typed >= 0x20 && typed < 0x100) return typed;
    if (typed >= 0x100) return 0x1000000 | typed;  // X's symbols for other characters
    for (const auto& s : kSymbols)
        if (s.sdl == key) return s.x;
    if (key >= SDLK_F2 && key <= SDLK_F12) return 0xffbf + static_cast<guint>(key - SDLK_F2);
    return key >= 0x20 && key < 0x7f ? static_cast<guint>(key) : 0;
}

}  // namespace

void sdl2::words(const WordsEvent& event) {
    Queue& q = queue();
    std::lock_guard<std::mutex> hold(q.lock);
    if (q.bridge == Bridge::kOff) return;
    if (q.bridge == Bridge::kUnknown) {
        if (!bus_may_be_there()) {
            q.bridge = Bridge::kOff;
            return;
        }
        q.bridge = Bridge::kStarting;
        start_thread();
    }
    q.changes.push_back(Change{event.kind,
                               event.id,
                               event.role,
                               event.urgency,
                               event.label,
                               event.text,
                               event.caret,
                               event.limit,
                               false,
                               {}});
    wake(q);
}

// The text a press types is the text event that SDL queues right behind it.
void sdl2::words_key(const SDL_KeyboardEvent& key) {
    Queue& q = queue();
    std::lock_guard<std::mutex> hold(q.lock);
    if (q.bridge != Bridge::kOn) return;
    SDL_Event typed;
    const char* text = key.type == SDL_KEYDOWN && SDL_PeepEvents(&typed, 1, SDL_PEEKEVENT,
                                                                 SDL_TEXTINPUT, SDL_TEXTINPUT) == 1
                           ? typed.text.text
                           : "";
    Change c{};
    c.key = true;
    c.text = text;
    AtkKeyEventStruct& e = c.event;
    e.type = key.type == SDL_KEYDOWN ? ATK_KEY_EVENT_PRESS : ATK_KEY_EVENT_RELEASE;
    e.state = x_modifiers(key.keysym.mod);
    e.keyval = x_keysym(key.keysym.sym, text);
    e.keycode = 0;  // SDL gives no hardware key code of the system's
    e.timestamp = key.timestamp;
    q.changes.push_back(c);
    wake(q);
}

namespace {

// --- [NODES] -------------------------------------------------------------------

// An accessible object. Its C++ fields are owned through pointers, made in
// node_init and freed in node_finalize; every field belongs to the words'
// thread.
struct Node {
    AtkObject parent;
    std::vector<AtkObject*>* children;  // each holds a reference
    std::string* text;                  // an entry's text, UTF-8
    std::string* value_text;            // a progress bar's value in words
    uint64_t states;                    // bits 1 << AtkStateType, besides the usual ones
    int caret;                          // an entry's caret, in characters
    int limit;                          // an entry's most characters while edited; 0 none
    int steps, total;                   // a progress bar's done, of its total
    int columns;                        // a table's cells in a row
    const char* live;                   // a message's urgency, "polite" or "assertive"
};
struct NodeClass {
    AtkObjectClass parent;
};

GType node_type();
Node* node(AtkObject* object) {
    return reinterpret_cast<Node*>(object);
}
uint64_t bit(AtkStateType state) {
    return uint64_t{1} << state;
}

gpointer node_parent_class;

void node_init(GTypeInstance* instance, gpointer) {
    Node* n = reinterpret_cast<Node*>(instance);
    n->children = new std::vector<AtkObject*>;
    n->text = new std::string;
    n->value_text = new std::string;
}

void node_finalize(GObject* object) {
    Node* n = node(ATK_OBJECT(object));
    for (AtkObject* child : *n->children) g_object_unref(child);
    delete n->children;
    delete n->text;
    delete n->value_text;
    G_OBJECT_CLASS(node_parent_class)->finalize(object);
}

gint node_n_children(AtkObject* object) {
    return static_cast<gint>(node(object)->children->size());
}

AtkObject* node_ref_child(AtkObject* object, gint i) {
    const auto& children = *node(object)->children;
    if (i < 0 || static_cast<size_t>(i) >= children.size()) return nullptr;
    return ATK_OBJECT(g_object_ref(children[i]));
}

gint node_index_in_parent(AtkObject* object) {
    AtkObject* parent = atk_object_get_parent(object);
    if (!parent || !G_TYPE_CHECK_INSTANCE_TYPE(parent, node_type())) return 0;
    const auto& siblings = *node(parent)->children;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i] == object) return static_cast<gint>(i);
    return -1;
}

AtkStateSet* node_ref_state_set(AtkObject* object) {
    AtkStateSet* set = atk_state_set_new();
    for (AtkStateType s :
         {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_VISIBLE, ATK_STATE_SHOWING})
        atk_state_set_add_state(set, s);
    for (int s = 0; s < ATK_STATE_LAST_DEFINED && s < 64; ++s)
        if (node(object)->states & bit(static_cast<AtkStateType>(s)))
            atk_state_set_add_state(set, static_cast<AtkStateType>(s));
    return set;
}

AtkAttributeSet* attribute(AtkAttributeSet* set, const char* name, const std::string& value) {
    auto* a = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
    a->name = g_strdup(name);
    a->value = g_strdup(value.c_str());
    return g_slist_append(set, a);
}

AtkAttributeSet* node_attributes(AtkObject* object) {
    const Node* n = node(object);
    AtkAttributeSet* set = nullptr;
    if (n->live) {
        set = attribute(set, "container-live", n->live);
        set = attribute(set, "live", n->live);
    }
    if (n->limit > 0) set = attribute(set, "maxlength", std::to_string(n->limit));
    return set;
}

void node_class_init(gpointer klass, gpointer) {
    node_parent_class = g_type_class_peek_parent(klass);
    G_OBJECT_CLASS(klass)->finalize = node_finalize;
    AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
    atk->get_n_children = node_n_children;
    atk->ref_child = node_ref_child;
    atk->get_index_in_parent = node_index_in_parent;
    atk->ref_state_set = node_ref_state_set;
    atk->get_attributes = node_attributes;
}

GType node_type() {
    static GType type =
        g_type_register_static_simple(ATK_TYPE_OBJECT, "ZentrelloNode", sizeof(NodeClass),
                                      node_class_init, sizeof(Node), node_init, GTypeFlags(0));
    return type;
}

// Text: an entry's characters, counted in Unicode characters as ATK does.
glong length(const std::string& s) {
    return g_utf8_strlen(s.c_str(), static_cast<gssize>(s.size()));
}

gchar* slice(const std::string& s, gint start, gint end) {
    const glong n = length(s);
    if (end < 0 || end > n) end = static_cast<gint>(n);
    if (start < 0) start = 0;
    if (start >= end) return g_strdup("");
    return g_utf8_substring(s.c_str(), start, end);
}

gchar* text_get_text(AtkText* text, gint start, gint end) {
    return slice(*node(ATK_OBJECT(text))->text, start, end);
}

gint text_count(AtkText* text) {
    return static_cast<gint>(length(*node(ATK_OBJECT(text))->text));
}

gint text_caret(AtkText* text) {
    return node(ATK_OBJECT(text))->caret;
}

gunichar text_char_at(AtkText* text, gint offset) {
    const std::string& s = *node(ATK_OBJECT(text))->text;
    if (offset < 0 || offset >= length(s)) return 0;
    return g_utf8_get_char(g_utf8_offset_to_pointer(s.c_str(), offset));
}

// A field is one line: every boundary but a character's is the whole text.
gchar* text_string_at(AtkText* text, gint offset, AtkTextGranularity granularity, gint* start,
                      gint* end) {
    const std::string& s = *node(ATK_OBJECT(text))->text;
    const gint n = static_cast<gint>(length(s));
    if (granularity == ATK_TEXT_GRANULARITY_CHAR) {
        *start = offset < 0 ? 0 : offset > n ? n : offset;
        *end = *start < n ? *start + 1 : n;
    } else {
        *start = 0;
        *end = n;
    }
    return slice(s, *start, *end);
}

gchar* text_at_offset(AtkText* text, gint offset, AtkTextBoundary boundary, gint* start,
                      gint* end) {
    return text_string_at(
        text, offset,
        boundary == ATK_TEXT_BOUNDARY_CHAR ? ATK_TEXT_GRANULARITY_CHAR : ATK_TEXT_GRANULARITY_LINE,
        start, end);
}

// One run of attributes over the whole text, in the program's language, so
// that a screen reader that reads by runs reads all of it.
AtkAttributeSet* text_run(AtkText* text, gint, gint* start, gint* end) {
    *start = 0;
    *end = text_count(text);
    return attribute(nullptr, "language", "en");
}

AtkAttributeSet* text_defaults(AtkText*) {
    return attribute(nullptr, "language", "en");
}

gboolean text_set_caret(AtkText*, gint) {
    return FALSE;  // the caret moves by the program's keys only
}

void text_iface_init(gpointer iface, gpointer) {
    auto* t = static_cast<AtkTextIface*>(iface);
    t->get_text = text_get_text;
    t->get_character_count = text_count;
    t->get_caret_offset = text_caret;
    t->get_character_at_offset = text_char_at;
    t->get_string_at_offset = text_string_at;
    t->get_text_at_offset = text_at_offset;
    t->set_caret_offset = text_set_caret;
    t->get_run_attributes = text_run;
    t->get_default_attributes = text_defaults;
}

// Selection: a list's selected item is its focused one.
AtkObject* selected_child(AtkSelection* selection) {
    for (AtkObject* child : *node(ATK_OBJECT(selection))->children)
        if (node(child)->states & bit(ATK_STATE_SELECTED)) return child;
    return nullptr;
}
gint selection_count(AtkSelection* selection) {
    return selected_child(selection) ? 1 : 0;
}
AtkObject* selection_ref(AtkSelection* selection, gint i) {
    AtkObject* child = selected_child(selection);
    return i == 0 && child ? ATK_OBJECT(g_object_ref(child)) : nullptr;
}
gboolean selection_is_selected(AtkSelection* selection, gint i) {
    const auto& children = *node(ATK_OBJECT(selection))->children;
    return i >= 0 && static_cast<size_t>(i) < children.size() &&
           (node(children[i])->states & bit(ATK_STATE_SELECTED));
}
void selection_iface_init(gpointer iface, gpointer) {
    auto* s = static_cast<AtkSelectionIface*>(iface);
    s->get_selection_count = selection_count;
    s->ref_selection = selection_ref;
    s->is_child_selected = selection_is_selected;
}

// Table: a grid of choices in rows of `columns`, its cells its children.
gint table_rows(AtkTable* table) {
    const Node* n = node(ATK_OBJECT(table));
    const gint cells = static_cast<gint>(n->children->size());
    return n->columns > 0 ? (cells + n->columns - 1) / n->columns : 0;
}
gint table_columns(AtkTable* table) {
    return node(ATK_OBJECT(table))->columns;
}
gint table_index(AtkTable* table, gint row, gint column) {
    return row * table_columns(table) + column;
}
AtkObject* table_ref_at(AtkTable* table, gint row, gint column) {
    return node_ref_child(ATK_OBJECT(table), table_index(table, row, column));
}
gint table_row_of(AtkTable* table, gint index) {
    const gint columns = table_columns(table);
    return columns > 0 ? index / columns : 0;
}
gint table_column_of(AtkTable* table, gint index) {
    const gint columns = table_columns(table);
    return columns > 0 ? index % columns : 0;
}
void table_iface_init(gpointer iface, gpointer) {
    auto* t = static_cast<AtkTableIface*>(iface);
    t->get_n_rows = table_rows;
    t->get_n_columns = table_columns;
    t->ref_at = table_ref_at;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    t->get_index_at = table_index;
    t->get_row_at_index = table_row_of;
    t->get_column_at_index = table_column_of;
    G_GNUC_END_IGNORE_DEPRECATIONS
}

// Value: a progress bar's done, from 0 to its total, and its words.
void value_and_text(AtkValue* value, gdouble* current, gchar** words) {
    const Node* n = node(ATK_OBJECT(value));
    if (current) *current = n->steps;
    if (words) *words = g_strdup(n->value_text->c_str());
}
void value_current(AtkValue* value, GValue* out) {
    g_value_init(out, G_TYPE_DOUBLE);
    g_value_set_double(out, node(ATK_OBJECT(value))->steps);
}
void value_minimum(AtkValue*, GValue* out) {
    g_value_init(out, G_TYPE_DOUBLE);
    g_value_set_double(out, 0);
}
void value_maximum(AtkValue* value, GValue* out) {
    g_value_init(out, G_TYPE_DOUBLE);
    g_value_set_double(out, node(ATK_OBJECT(value))->total);
}
AtkRange* value_range(AtkValue* value) {
    return atk_range_new(0, node(ATK_OBJECT(value))->total, nullptr);
}
void value_iface_init(gpointer iface, gpointer) {
    auto* v = static_cast<AtkValueIface*>(iface);
    v->get_value_and_text = value_and_text;
    v->get_range = value_range;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    v->get_current_value = value_current;
    v->get_minimum_value = value_minimum;
    v->get_maximum_value = value_maximum;
    G_GNUC_END_IGNORE_DEPRECATIONS
}

void window_iface_init(gpointer, gpointer) {}  // AtkWindow has only signals

// The node types: plain, and one for each set of interfaces a role needs.
struct Interface {
    GType type;
    GInterfaceInitFunc init;
};
GType kind_type(const char* name, std::initializer_list<Interface> interfaces) {
    const GType type = g_type_register_static_simple(node_type(), name, sizeof(NodeClass), nullptr,
                                                     sizeof(Node), nullptr, GTypeFlags(0));
    for (const Interface& i : interfaces) {
        const GInterfaceInfo info = {i.init, nullptr, nullptr};
        g_type_add_interface_static(type, i.type, &info);
    }
    return type;
}
enum Kind { kEntry, kList, kTable, kProgress, kWindow };
GType kind(Kind k) {
    static const GType types[] = {
        kind_type("ZentrelloEntry", {{ATK_TYPE_TEXT, text_iface_init}}),
        kind_type("ZentrelloList", {{ATK_TYPE_SELECTION, selection_iface_init}}),
        // A grid of choices: a table whose selection is its focused cell.
        kind_type("ZentrelloTable",
                  {{ATK_TYPE_TABLE, table_iface_init}, {ATK_TYPE_SELECTION, selection_iface_init}}),
        kind_type("ZentrelloProgress", {{ATK_TYPE_VALUE, value_iface_init}}),
        kind_type("ZentrelloWindow", {{ATK_TYPE_WINDOW, window_iface_init}}),
    };
    return types[k];
}

AtkObject* make(GType type, AtkRole role, const std::string& name, uint64_t states = 0) {
    auto* object = ATK_OBJECT(g_object_new(type, nullptr));
    atk_object_initialize(object, nullptr);
    object->role = role;
    atk_object_set_name(object, name.c_str());
    node(object)->states = states;
    return object;
}

// Adds `child` to `parent`'s children, taking its reference: a message at
// the end, anything else before the messages, so that the controls come
// first in the screen's order.
void add(AtkObject* parent, AtkObject* child) {
    atk_object_set_parent(child, parent);
    auto& children = *node(parent)->children;
    size_t at = children.size();
    if (child->role != ATK_ROLE_NOTIFICATION)
        while (at > 0 && children[at - 1]->role == ATK_ROLE_NOTIFICATION) --at;
    children.insert(children.begin() + static_cast<long>(at), child);
    g_signal_emit_by_name(parent, "children-changed::add", static_cast<guint>(at), child);
}

// Takes `child` out of its parent and drops its reference.
void remove(AtkObject* child) {
    if (!child) return;
    AtkObject* parent = atk_object_get_parent(child);
    auto& children = *node(parent)->children;
    for (size_t i = 0; i < children.size(); ++i) {
        if (children[i] != child) continue;
        children.erase(children.begin() + static_cast<long>(i));
        node(child)->states |= bit(ATK_STATE_DEFUNCT);
        g_signal_emit_by_name(parent, "children-changed::remove", static_cast<guint>(i), child);
        g_object_unref(child);
        return;
    }
}

// Names `object`, telling the bus only of a name that changed.
void rename(AtkObject* object, const std::string& name) {
    const char* now = atk_object_get_name(object);
    if (!now || name != now) atk_object_set_name(object, name.c_str());
}

bool is_choice(AtkObject* object) {
    return object->role == ATK_ROLE_LIST_ITEM || object->role == ATK_ROLE_TABLE_CELL;
}

void set_state(AtkObject* object, AtkStateType state, bool on) {
    if (!object || ((node(object)->states & bit(state)) != 0) == on) return;
    node(object)->states ^= bit(state);
    atk_object_notify_state_change(object, state, on);
}

// --- [TREE] --------------------------------------------------------------------

// The controls of the screen or of a pop-up.
struct Layer {
    AtkObject* box = nullptr;                  // the frame, or the pop-up's dialog
    AtkObject* controls[kWordsControls] = {};  // held by their parent; null where unsaid
    AtkObject* list = nullptr;                 // the layer's choices, once it has one
    AtkObject* progress = nullptr;             // the layer's task, once it has a step
    std::string title;                         // the pop-up's title
    int columns = 0;                           // its choices' row length; 0: a list
    int focus = -1;                            // the keys' control
};

// The tree, the words' thread's only.
struct Tree {
    AtkObject* root = nullptr;    // the application
    AtkObject* frame = nullptr;   // the window, a child of root
    Layer layers[2];              // the screen; a pop-up while one is open
    bool popup = false;           // layers[1] holds an open pop-up
    std::deque<AtkObject*> said;  // the messages kept, oldest first
    AtkObject* edited = nullptr;  // the entry being edited, or null
    AtkObject* ended = nullptr;   // the entry whose edit ended, until settled
    guint settle_timer = 0;       // the source that settles it without a word
    std::string before_edit;      // its value when the edit began
    int steps = -1;               // the progress to show, -1 when shown
    int total = 0;                // of what total
    gint64 steps_shown_us = 0;    // when the progress bar last changed
    bool step_timer = false;      // a timeout is on its way to show them
};
Tree g_tree;

Layer& top() {
    return g_tree.layers[g_tree.popup ? 1 : 0];
}

void say(const std::string& text, WordsUrgency urgency) {
    if (text.find_first_not_of(' ') == std::string::npos) return;
    AtkObject* message = make(node_type(), ATK_ROLE_NOTIFICATION, text);
    node(message)->live = urgency == kWordsAssertive ? "assertive" : "polite";
    node(message)->states &= ~bit(ATK_STATE_SHOWING);
    add(g_tree.frame, message);
    g_tree.said.push_back(message);
    set_state(message, ATK_STATE_SHOWING, true);
    while (g_tree.said.size() > kKept) {
        remove(g_tree.said.front());
        g_tree.said.pop_front();
    }
}

// Ends the edit. The entry's value is again the one it had before, unless
// `kept`: the program says the value that holds next (an edit kept), so the
// text stays as typed for that to replace.
void end_edit(bool kept = false) {
    AtkObject* entry = g_tree.edited;
    if (!entry) return;
    g_tree.edited = nullptr;
    Node* n = node(entry);
    n->limit = 0;
    const std::string text = *n->text;
    if (!kept && text != g_tree.before_edit) {
        g_signal_emit_by_name(entry, "text-remove::system", 0, static_cast<gint>(length(text)),
                              text.c_str());
        *n->text = g_tree.before_edit;
        g_signal_emit_by_name(entry, "text-insert::system", 0, static_cast<gint>(length(*n->text)),
                              n->text->c_str());
    }
    set_state(entry, ATK_STATE_EDITABLE, false);
    set_state(entry, ATK_STATE_READ_ONLY, true);
}

// Shows the focus of `layer`: its control focused (and, a choice, selected),
// the others not.
void point(Layer& layer) {
    for (int id = 0; id < kWordsControls; ++id) {
        AtkObject* c = layer.controls[id];
        if (!c || id == layer.focus) continue;
        set_state(c, ATK_STATE_FOCUSED, false);
        if (is_choice(c)) set_state(c, ATK_STATE_SELECTED, false);
    }
    AtkObject* c = layer.focus >= 0 ? layer.controls[layer.focus] : nullptr;
    if (!c) return;
    if (is_choice(c)) {
        set_state(c, ATK_STATE_SELECTED, true);
        g_signal_emit_by_name(layer.list, "selection-changed");
    }
    // Told again when it already holds (a pop-up closed): the focus is back.
    node(c)->states &= ~bit(ATK_STATE_FOCUSED);
    set_state(c, ATK_STATE_FOCUSED, true);
}

void clear(Layer& layer) {
    for (AtkObject*& c : layer.controls) {
        if (layer.box == g_tree.frame) remove(c);  // a dialog's go with it
        c = nullptr;
    }
    if (layer.box == g_tree.frame) {
        remove(layer.list);
        remove(layer.progress);
    }
    layer.list = layer.progress = nullptr;
    layer.focus = -1;
}

void close_popup() {
    if (!g_tree.popup) return;
    Layer& p = g_tree.layers[1];
    AtkObject* dialog = p.box;
    clear(p);
    p.box = nullptr;
    g_tree.popup = false;
    g_tree.steps = -1;
    set_state(dialog, ATK_STATE_SHOWING, false);
    remove(dialog);
    point(g_tree.layers[0]);
}

void set_control(const Change& c) {
    Layer& layer = top();
    const bool choice = c.role == kWordsChoice;
    AtkObject*& slot = layer.controls[c.id];
    if (slot && is_choice(slot) != choice) {
        remove(slot);
        slot = nullptr;
    }
    if (!slot) {
        const uint64_t focusable = bit(ATK_STATE_FOCUSABLE);
        if (choice) {
            // The choices are named by their dialog, so the name is heard
            // once; on the screen itself (no dialog) they carry "Choices".
            if (!layer.list) {
                const std::string name = layer.box == g_tree.frame ? "Choices" : "";
                layer.list = layer.columns > 0 ? make(kind(kTable), ATK_ROLE_TABLE, name)
                                               : make(kind(kList), ATK_ROLE_LIST, name);
                node(layer.list)->columns = layer.columns;
                add(layer.box, layer.list);
            }
            slot = make(node_type(), layer.columns > 0 ? ATK_ROLE_TABLE_CELL : ATK_ROLE_LIST_ITEM,
                        c.text, focusable | bit(ATK_STATE_SELECTABLE));
            add(layer.list, slot);
        } else {
            slot = make(kind(kEntry), ATK_ROLE_ENTRY, c.label,
                        focusable | bit(ATK_STATE_READ_ONLY) | bit(ATK_STATE_SINGLE_LINE));
            *node(slot)->text = c.text;
            add(layer.box, slot);
        }
        if (layer.focus == c.id) point(layer);
        return;
    }
    if (choice) {
        rename(slot, c.text);
        return;
    }
    rename(slot, c.label);
    std::string& text = *node(slot)->text;
    if (text == c.text) return;
    g_signal_emit_by_name(slot, "text-remove::system", 0, static_cast<gint>(length(text)),
                          text.c_str());
    text = c.text;
    g_signal_emit_by_name(slot, "text-insert::system", 0, static_cast<gint>(length(text)),
                          text.c_str());
}

// The edited text now: what changed between the common start and end is
// removed and inserted, and the caret told where it is.
void edit(const Change& c) {
    Layer& layer = top();
    AtkObject* entry = layer.focus >= 0 ? layer.controls[layer.focus] : nullptr;
    if (!entry || entry->role != ATK_ROLE_ENTRY) return;
    Node* n = node(entry);
    if (g_tree.edited != entry) {
        end_edit();
        g_tree.edited = entry;
        g_tree.before_edit = *n->text;
        set_state(entry, ATK_STATE_READ_ONLY, false);
        set_state(entry, ATK_STATE_EDITABLE, true);
    }
    n->limit = c.limit;
    const std::string old = *n->text, now = c.text;
    size_t head = 0;
    while (head < old.size() && head < now.size() && old[head] == now[head]) ++head;
    while (head > 0 && (static_cast<unsigned char>(old[head]) & 0xC0) == 0x80) --head;
    size_t tail = 0;
    while (tail < old.size() - head && tail < now.size() - head &&
           old[old.size() - 1 - tail] == now[now.size() - 1 - tail])
        ++tail;
    while (tail > 0 && (static_cast<unsigned char>(old[old.size() - tail]) & 0xC0) == 0x80) --tail;
    const gint at = static_cast<gint>(length(old.substr(0, head)));
    const std::string gone = old.substr(head, old.size() - head - tail);
    const std::string put = now.substr(head, now.size() - head - tail);
    if (!gone.empty()) {
        *n->text = old.substr(0, head) + old.substr(old.size() - tail);
        g_signal_emit_by_name(entry, "text-remove::system", at, static_cast<gint>(length(gone)),
                              gone.c_str());
    }
    *n->text = now;
    if (!put.empty())
        g_signal_emit_by_name(entry, "text-insert::system", at, static_cast<gint>(length(put)),
                              put.c_str());
    if (n->caret != c.caret || !put.empty() || !gone.empty()) {
        n->caret = c.caret;
        g_signal_emit_by_name(entry, "text-caret-moved", c.caret);
    }
}

gboolean show_steps(gpointer) {
    g_tree.step_timer = false;
    Layer& layer = top();
    if (g_tree.steps < 0 || !g_tree.popup) return G_SOURCE_REMOVE;
    if (!layer.progress) {
        layer.progress = make(kind(kProgress), ATK_ROLE_PROGRESS_BAR, "Progress");
        add(layer.box, layer.progress);
    }
    Node* n = node(layer.progress);
    n->steps = g_tree.steps;
    n->total = g_tree.total;
    *n->value_text = g_tree.total == 100
                         ? std::to_string(g_tree.steps) + "%"
                         : std::to_string(g_tree.steps) + " of " + std::to_string(g_tree.total);
    g_tree.steps = -1;
    g_tree.steps_shown_us = g_get_monotonic_time();
    g_object_notify(G_OBJECT(layer.progress), "accessible-value");
    return G_SOURCE_REMOVE;
}

void step(int steps, int total) {
    g_tree.steps = steps;
    g_tree.total = total;
    if (g_tree.step_timer) return;
    const gint64 due = g_tree.steps_shown_us + kStepEveryMs * 1000 - g_get_monotonic_time();
    if (due <= 0) {
        show_steps(nullptr);
        return;
    }
    g_tree.step_timer = true;
    GSource* timer = g_timeout_source_new(static_cast<guint>(due / 1000 + 1));
    g_source_set_callback(timer, show_steps, nullptr, nullptr);
    g_source_attach(timer, nullptr);
    g_source_unref(timer);
}

// An edit that ended: its entry shows the text as typed until the program
// says what holds next. A value said for it then replaces the text (an edit
// kept: said once, not taken back and said again); anything else, or
// kSettleMs without a word, gives the entry back the value it had before
// the edit (an edit cancelled, whose value the program need not repeat).
void settle(const Change* next) {
    if (!g_tree.ended) return;
    g_tree.edited = g_tree.ended;
    g_tree.ended = nullptr;
    const bool kept = next && next->kind == WordsKind::kControl && next->id >= 0 &&
                      next->id < kWordsControls && top().controls[next->id] == g_tree.edited;
    end_edit(kept);
}

gboolean settle_late(gpointer) {
    g_tree.settle_timer = 0;
    settle(nullptr);
    return G_SOURCE_REMOVE;
}

void edit_ended() {
    if (!g_tree.edited) return;
    settle(nullptr);
    g_tree.ended = g_tree.edited;
    g_tree.edited = nullptr;
    if (g_tree.settle_timer) g_source_remove(g_tree.settle_timer);
    g_tree.settle_timer = g_timeout_add(kSettleMs, settle_late, nullptr);
}

// The bus's key listeners (the bridge's, which hand each key to the
// screen reader): listener and its data.
std::vector<std::pair<AtkKeySnoopFunc, gpointer>> g_key_listeners;

void tell_key(const Change& c) {
    AtkKeyEventStruct event = c.event;
    std::string text = c.text;
    event.string = text.data();
    event.length = static_cast<gint>(text.size());
    for (const auto& [listener, data] : g_key_listeners)
        if (listener) listener(&event, data);
}

void apply(const Change& c) {
    if (c.key) {
        tell_key(c);
        return;
    }
    settle(&c);
    switch (c.kind) {
        case WordsKind::kScreen:
            end_edit();
            close_popup();
            clear(g_tree.layers[0]);
            rename(g_tree.frame, c.text);
            break;
        case WordsKind::kControl:
            if (c.id < 0 || c.id >= kWordsControls) break;
            if (g_tree.edited && top().controls[c.id] == g_tree.edited) end_edit();
            set_control(c);
            break;
        case WordsKind::kFocus:
            end_edit();
            top().focus = c.id;
            point(top());
            break;
        case WordsKind::kEdit:
            edit(c);
            break;
        case WordsKind::kEditEnd:
            edit_ended();
            break;
        case WordsKind::kPopup: {
            end_edit();
            close_popup();
            std::string title = c.text;
            title.erase(title.find_last_not_of(' ') + 1);
            Layer& p = g_tree.layers[1];
            p.title = title;
            p.columns = c.limit;
            p.box = make(kind(kWindow), ATK_ROLE_DIALOG, title, bit(ATK_STATE_MODAL));
            node(p.box)->states &= ~bit(ATK_STATE_SHOWING);
            add(g_tree.frame, p.box);
            g_tree.popup = true;
            set_state(p.box, ATK_STATE_SHOWING, true);
            break;
        }
        case WordsKind::kPopupEnd:
            end_edit();
            close_popup();
            break;
        case WordsKind::kSay:
            say(c.text, c.urgency);
            break;
        case WordsKind::kProgress:
            if (g_tree.popup) step(c.id, c.limit);
            break;
        case WordsKind::kArea:
            break;
    }
}

gboolean drain(gpointer) {
    Queue& q = queue();
    for (;;) {
        std::deque<Change> changes;
        {
            std::lock_guard<std::mutex> hold(q.lock);
            changes.swap(q.changes);
            if (changes.empty()) {
                q.woken = false;
                return G_SOURCE_REMOVE;
            }
        }
        for (const Change& c : changes) apply(c);
    }
}

// --- [BRIDGE] ------------------------------------------------------------------

// Whether the accessibility bus is there: named by AT_SPI_BUS_ADDRESS, or
// owned on the session bus. Looked at over a private connection of our own,
// which never starts a bus or a launcher.
bool accessibility_bus() {
    if (set("AT_SPI_BUS_ADDRESS")) return true;
    std::string address;
    if (set("DBUS_SESSION_BUS_ADDRESS")) {
        address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    } else {
        address = std::string("unix:path=") + std::getenv("XDG_RUNTIME_DIR") + "/bus";
    }
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* bus = dbus_connection_open_private(address.c_str(), &error);
    bool owned = false;
    if (bus && dbus_bus_register(bus, &error))
        owned = dbus_bus_name_has_owner(bus, "org.a11y.Bus", &error);
    dbus_error_free(&error);
    if (bus) {
        dbus_connection_close(bus);
        dbus_connection_unref(bus);
    }
    return owned;
}

AtkObject* util_root() {
    return g_tree.root;
}
const gchar* util_toolkit_name() {
    return "Zentrello";
}
const gchar* util_toolkit_version() {
    return "1.01";
}

// The bridge asks for signals by "Toolkit:Type:signal" names; each is an
// emission hook on that type's signal. A "window:..." name (two parts) is
// refused, so the bridge takes the window's signals from AtkWindow.
guint util_add_listener(GSignalEmissionHook listener, const gchar* event_type) {
    gchar** parts = g_strsplit(event_type, ":", 3);
    guint id = 0;
    if (parts[0] && parts[1] && parts[2]) {
        const GType type = g_type_from_name(parts[1]);
        if (type && G_TYPE_IS_INTERFACE(type)) g_type_default_interface_ref(type);
        const guint signal = type ? g_signal_lookup(parts[2], type) : 0;
        if (signal)
            id = static_cast<guint>(
                g_signal_add_emission_hook(signal, 0, listener, g_strdup(event_type), g_free));
        if (id) {
            // Kept to remove the hook by its id.
            g_object_set_data(G_OBJECT(g_tree.root), ("hook" + std::to_string(id)).c_str(),
                              GUINT_TO_POINTER(signal));
        }
    }
    g_strfreev(parts);
    return id;
}

void util_remove_listener(guint id) {
    const std::string key = "hook" + std::to_string(id);
    const guint signal = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(g_tree.root), key.c_str()));
    if (signal) g_signal_remove_emission_hook(signal, id);
}

guint util_add_key_listener(AtkKeySnoopFunc listener, gpointer data) {
    g_key_listeners.emplace_back(listener, data);
    return static_cast<guint>(g_key_listeners.size());
}

void util_remove_key_listener(guint id) {
    if (id >= 1 && id <= g_key_listeners.size()) g_key_listeners[id - 1] = {nullptr, nullptr};
}

void run() {
    Queue& q = queue();
    if (!accessibility_bus()) {
        std::lock_guard<std::mutex> hold(q.lock);
        q.bridge = Bridge::kOff;
        q.changes.clear();
        return;
    }
    // The bridge's connection and every source of ours are on GLib's
    // default context, which nothing else in the program uses: this thread
    // owns it.
    GMainContext* context = g_main_context_default();
    g_tree.root = make(node_type(), ATK_ROLE_APPLICATION, "Zentrello");
    g_tree.frame = make(kind(kWindow), ATK_ROLE_FRAME, "Zentrello",
                        bit(ATK_STATE_ACTIVE) | bit(ATK_STATE_RESIZABLE));
    add(g_tree.root, g_tree.frame);
    g_tree.layers[0].box = g_tree.frame;
    auto* util = ATK_UTIL_CLASS(g_type_class_ref(ATK_TYPE_UTIL));
    util->get_root = util_root;
    util->get_toolkit_name = util_toolkit_name;
    util->get_toolkit_version = util_toolkit_version;
    util->add_global_event_listener = util_add_listener;
    util->remove_global_event_listener = util_remove_listener;
    util->add_key_event_listener = util_add_key_listener;
    util->remove_key_event_listener = util_remove_key_listener;
    if (atk_bridge_adaptor_init(nullptr, nullptr) != 0) {
        std::lock_guard<std::mutex> hold(q.lock);
        q.bridge = Bridge::kOff;
        q.changes.clear();
        return;
    }
    {
        std::lock_guard<std::mutex> hold(q.lock);
        q.context = context;
        q.bridge = Bridge::kOn;
        q.woken = true;
    }
    // The window is shown active, and what was said meanwhile goes out,
    // kFirstWordsMs after the application joined the bus: a screen reader
    // hears of a new application from the registry, and takes in its events
    // only once it has looked at it.
    g_timeout_add(
        kFirstWordsMs,
        [](gpointer) -> gboolean {
            g_signal_emit_by_name(g_tree.frame, "activate");
            return drain(nullptr);
        },
        nullptr);
    GMainLoop* loop = g_main_loop_new(context, FALSE);
    g_main_loop_run(loop);  // until the process ends
}

void start_thread() {
    std::thread(run).detach();
}

}  // namespace
