// libFuzzer target for the expander. The first byte picks the language and
// the length of a title taken from the bytes after it; the rest is the
// template. Each run is checked against a plain byte-at-a-time expander
// written from the template rules, and for the invariants every output
// keeps: CR LF line ends only, and unchanged progress arithmetic.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "buildmenu.h"
#include "expander.h"
#include "graphics.h"
#include "menurecord.h"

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

void PutField(std::string& out, const char* text, Language language) {
    char previous = 0;
    for (const char* p = text; *p != 0; previous = *p, ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        const bool plain = c >= 32 && c < 127;
        char code[8];
        if (language == Language::None) {
            PutByte(out, c);
        } else if (language == Language::C) {
            if (c == '"' || c == '\\' || (c == '?' && previous == '?')) {
                out += '\\';
                out += static_cast<char>(c);
            } else if (!plain) {
                std::snprintf(code, sizeof code, "\\%03o", c);
                out += code;
            } else {
                out += static_cast<char>(c);
            }
        } else {
            if (c == '\'') {
                out += "''";
            } else if (!plain) {
                std::snprintf(code, sizeof code, "'#%03u'", c);
                out += code;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
}

// The reference: one byte at a time, straight from the rules. Returns the
// number of directives (progress steps).
int Reference(const uint8_t* data, size_t size, Language language, std::string& out) {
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
                PutField(out, ScrItem.title, language);
                break;
            case '6':
                PutField(out, ScrItem.author, language);
                break;
            case '7':
                std::snprintf(number, sizeof number, "%d", ScrItem.menuTextColor), out += number;
                break;
            case '8':
                PutField(out, ScrItem.prompt, language);
                break;
            default:
                break;
        }
    }
    return directives;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = false;
    if (!started) {
        registerbgidriver(&EGAVGA_driver);
        int driver = DETECT, mode;
        initgraph(&driver, &mode, "");
        started = true;
    }
    InitDataStruc();
    Language language = Language::None;
    if (size > 0) {
        language = data[0] % 3 == 0   ? Language::C
                   : data[0] % 3 == 1 ? Language::Pascal
                                      : Language::None;
        size_t titleLength = (data[0] / 3) % (kTitleMax + 1);
        if (titleLength > size - 1) titleLength = size - 1;
        std::memcpy(ScrItem.title, data + 1, titleLength);
        ScrItem.title[titleLength] = '\0';
        data += 1 + titleLength;
        size -= 1 + titleLength;
    }

    dot = 1;
    dotX = 230;
    std::string out;
    expander::ExpandBytes(data, size, language, out);
    std::string expected;
    const int directives = Reference(data, size, language, expected);

    if (out != expected) std::abort();
    if (dotX != static_cast<int16_t>(230 + 8 * ((directives + 1) / 2))) std::abort();
    if (dot != (directives % 2 == 1 ? 0 : 1)) std::abort();
    for (size_t i = 0; i < out.size(); ++i)
        if (out[i] == '\n' && (i == 0 || out[i - 1] != '\r')) std::abort();
    return 0;
}
