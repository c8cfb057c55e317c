// libFuzzer target for the expander. The first byte picks the language and
// the length of a title taken from the bytes after it; the rest is the
// template. Each run is checked against a plain byte-at-a-time expander
// written from the template rules, and for the invariants every output
// keeps: CR LF line ends only, and one progress step for every directive.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "buildmenu.h"
#include "expander.h"
#include "scritem.h"

namespace {

// Text mode: CRs dropped, 0x1A ends the input.
struct TextReader {
    const uint8_t* data;
    size_t size, pos = 0;
    bool ended = false;
    int Next() {
        while (!ended && pos < size) {
            const uint8_t c = data[pos++];
            if (c == '\r') continue;
            if (c == 0x1A) break;
            return c;
        }
        ended = true;
        return -1;
    }
};

void PutByte(std::string& out, int c) {
    if (c == '\n') out += '\r';
    out += static_cast<char>(c);
}

// How each language writes a text field, one row a language; the input's
// first byte picks the row. A marked byte goes out after the mark, a byte
// outside printable ASCII in the row's code format (when it has one), any
// other byte as it is.
struct FieldRule {
    Language language;
    bool (*marked)(unsigned char c, unsigned char previous);  // null: none is
    char mark;
    const char* code;  // printf format of one byte; null: bytes are copied
};
constexpr FieldRule kFieldRules[] = {
    {Language::C,
     [](unsigned char c, unsigned char previous) {
         return c == '"' || c == '\\' || (c == '?' && previous == '?');
     },
     '\\', "\\%03o"},
    {Language::Pascal, [](unsigned char c, unsigned char) { return c == '\''; }, '\'', "'#%03u'"},
    {Language::Verbatim, nullptr, 0, nullptr},
};
constexpr size_t kLanguageCount = sizeof kFieldRules / sizeof kFieldRules[0];

void PutField(std::string& out, const char* text, const FieldRule& rule) {
    unsigned char previous = 0;
    for (const char* p = text; *p != 0; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (rule.marked != nullptr && rule.marked(c, previous)) {
            out += rule.mark;
            out += static_cast<char>(c);
        } else if (rule.code != nullptr && (c < 32 || c >= 127)) {
            char code[8];
            std::snprintf(code, sizeof code, rule.code, c);
            out += code;
        } else {
            PutByte(out, c);
        }
        previous = c;
    }
}

// The reference: one byte at a time, straight from the rules. Returns the
// number of directives (progress steps).
int Reference(const uint8_t* data, size_t size, const FieldRule& rule, std::string& out) {
    TextReader in{data, size};
    int directives = 0;
    for (int c = in.Next(); c >= 0; c = in.Next()) {
        if (c != 0x02) {
            PutByte(out, c);
            continue;
        }
        const int code = in.Next();
        ++directives;
        char number[8];
        switch (code) {
            case '#':
                return directives;
            case '*':
                for (int i = 0; i < 79; ++i) {
                    const int skipped = in.Next();
                    if (skipped < 0 || skipped == '\n') break;
                }
                break;
            case '1':
                std::snprintf(number, sizeof number, "%d", ScrItem.backColor), out += number;
                break;
            case '2':
                std::snprintf(number, sizeof number, "%d", ScrItem.borderColor), out += number;
                break;
            case '3':
                std::snprintf(number, sizeof number, "%d", ScrItem.menuColor), out += number;
                break;
            case '4':
                std::snprintf(number, sizeof number, "%d", ScrItem.borderTextColor), out += number;
                break;
            case '5':
                PutField(out, ScrItem.title, rule);
                break;
            case '6':
                PutField(out, ScrItem.author, rule);
                break;
            case '7':
                std::snprintf(number, sizeof number, "%d", ScrItem.menuTextColor), out += number;
                break;
            case '8':
                PutField(out, ScrItem.prompt, rule);
                break;
            default:
                break;
        }
    }
    return directives;
}

int g_steps = 0;  // directive steps the expander reported in this run
void CountSteps(BuildProgress event) {
    if (event == BuildProgress::kDirective) ++g_steps;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    buildProgress = CountSteps;
    InitDataStruc();
    // An empty input expands to nothing in every language.
    const FieldRule& rule = kFieldRules[size > 0 ? data[0] % kLanguageCount : 0];
    if (size > 0) {
        size_t titleLength = (data[0] / kLanguageCount) % (kTitleMax + 1);
        if (titleLength > size - 1) titleLength = size - 1;
        std::memcpy(ScrItem.title, data + 1, titleLength);
        ScrItem.title[titleLength] = '\0';
        data += 1 + titleLength;
        size -= 1 + titleLength;
    }

    g_steps = 0;
    std::string out;
    expander::ExpandBytes(data, size, rule.language, out);
    std::string expected;
    const int directives = Reference(data, size, rule, expected);

    if (out != expected) std::abort();
    if (g_steps != directives) std::abort();
    for (size_t i = 0; i < out.size(); ++i)
        if (out[i] == '\n' && (i == 0 || out[i - 1] != '\r')) std::abort();
    return 0;
}
