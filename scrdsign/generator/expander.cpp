// The expansion loop: text-mode reading, directives, field escaping and the
// progress dots.
#include "expander.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "console.h"
#include "menurecord.h"
#include "toolkit.h"

int16_t dot = 1;
int16_t dotX = 230;

namespace expander {
namespace {

constexpr unsigned char kDirective = 0x02;
constexpr unsigned char kEndOfText = 0x1A;  // ends a text-mode input like the end of the file

// Skipping stops after this many characters (a line end counting as one).
constexpr int kSkipLimit = 79;

// Bytes the copy loop must stop at; everything else is copied in runs.
struct SpecialBytes {
    bool table[256] = {};
    constexpr SpecialBytes() : table() {
        table[0x0D] = table[0x0A] = table[kDirective] = table[kEndOfText] = true;  // CR, LF
    }
};
constexpr SpecialBytes kSpecial;

// --- reading -----------------------------------------------------------------

bool Refill(Source& s) {
    if (s.finished || s.fd < 0) {
        s.finished = true;
        return false;
    }
    for (;;) {
        const ssize_t got = read(s.fd, s.block, kReadBlock);
        if (got > 0) {
            s.data = s.block;
            s.pos = 0;
            s.end = static_cast<size_t>(got);
            return true;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) s.error = errno;
        s.finished = true;
        return false;
    }
}

// The next character after the text-mode handling, or -1 at the end.
int Next(Source& s) {
    for (;;) {
        if (s.pos == s.end && !Refill(s)) return -1;
        const unsigned char c = s.data[s.pos++];
        if (c == '\r') continue;
        if (c == kEndOfText) {
            s.finished = true;
            s.pos = s.end;
            return -1;
        }
        return c;
    }
}

// --- writing -----------------------------------------------------------------

void WriteOut(Sink& k, const unsigned char* bytes, size_t count) {
    if (k.error != 0) return;
    if (k.memory != nullptr) {
        k.memory->append(reinterpret_cast<const char*>(bytes), count);
        return;
    }
    if (k.fd < 0) return;
    while (count > 0) {
        const ssize_t put = write(k.fd, bytes, count);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            k.error = put < 0 ? errno : EIO;
            return;
        }
        bytes += put;
        count -= static_cast<size_t>(put);
    }
}

void Flush(Sink& k) {
    WriteOut(k, k.block, k.used);
    k.used = 0;
}

void Put(Sink& k, const unsigned char* bytes, size_t count) {
    if (k.used + count > kWriteBlock) {
        Flush(k);
        if (count > kWriteBlock / 2) {
            WriteOut(k, bytes, count);
            return;
        }
    }
    std::memcpy(k.block + k.used, bytes, count);
    k.used += count;
}

void Put(Sink& k, const char* text) {
    Put(k, reinterpret_cast<const unsigned char*>(text), std::strlen(text));
}

// Every LF that reaches the output goes out as CR LF.
void PutLineEnd(Sink& k) {
    Put(k, reinterpret_cast<const unsigned char*>("\r\n"), 2);
}

void PutDecimal(Sink& k, int value) {
    char digits[12];
    int n = 0;
    unsigned magnitude =
        value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) digits[n++] = '-';
    char text[12];
    for (int i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
    Put(k, reinterpret_cast<const unsigned char*>(text), static_cast<size_t>(n));
}

bool Printable(unsigned char c) {
    return c >= 32 && c < 127;
}

// A text field as the body of a C string literal: no byte can end the
// literal, start an escape, form a trigraph or depend on the source
// character set. Octal escapes always have three digits, so a digit after
// one is never taken into it.
void PutCText(Sink& k, const unsigned char* text) {
    unsigned char previous = 0;
    for (; *text != 0; previous = *text, ++text) {
        const unsigned char c = *text;
        if (c == '"' || c == '\\' || (c == '?' && previous == '?')) {
            const unsigned char escaped[2] = {'\\', c};
            Put(k, escaped, 2);
        } else if (!Printable(c)) {
            const unsigned char octal[4] = {'\\', static_cast<unsigned char>('0' + (c >> 6)),
                                            static_cast<unsigned char>('0' + ((c >> 3) & 7)),
                                            static_cast<unsigned char>('0' + (c & 7))};
            Put(k, octal, 4);
        } else {
            Put(k, &c, 1);
        }
    }
}

// A text field as the body of a Pascal string literal: a quote doubled, any
// other byte outside printable ASCII closed off as 'text'#NNN'text', which
// splices into whatever literal surrounds it.
void PutPascalText(Sink& k, const unsigned char* text) {
    for (; *text != 0; ++text) {
        const unsigned char c = *text;
        if (c == '\'') {
            Put(k, "''");
        } else if (!Printable(c)) {
            const unsigned char code[6] = {'\'',
                                           '#',
                                           static_cast<unsigned char>('0' + c / 100),
                                           static_cast<unsigned char>('0' + c / 10 % 10),
                                           static_cast<unsigned char>('0' + c % 10),
                                           '\''};
            Put(k, code, 6);
        } else {
            Put(k, &c, 1);
        }
    }
}

void PutPlainText(Sink& k, const unsigned char* text) {
    for (; *text != 0; ++text) {
        if (*text == '\n') {
            PutLineEnd(k);
        } else {
            Put(k, text, 1);
        }
    }
}

void PutText(Sink& k, const char* field, size_t capacity, Language language) {
    // The record's arrays are NUL-terminated by contract; a copy bounded by
    // the array keeps a broken record from reading past it.
    unsigned char text[64];
    size_t n = 0;
    while (n < capacity && n < sizeof text - 1 && field[n] != '\0') {
        text[n] = static_cast<unsigned char>(field[n]);
        ++n;
    }
    text[n] = 0;
    switch (language) {
        case Language::C:
            PutCText(k, text);
            break;
        case Language::Pascal:
            PutPascalText(k, text);
            break;
        case Language::None:
            PutPlainText(k, text);
            break;
    }
}

// --- directives ----------------------------------------------------------------

void ProgressStep() {
    if (dot == 1) {
        Shadow(".", dotX, 230, 15);
        dotX = static_cast<int16_t>(dotX + 8);
        dot = 0;
    } else {
        dot = 1;
    }
}

// Discards up to kSkipLimit characters, stopping after the first line end.
void Skip(Source& s) {
    for (int i = 0; i < kSkipLimit; ++i) {
        const int c = Next(s);
        if (c < 0 || c == '\n') return;
    }
}

// Carries out the directive whose code is `code` (-1: the input ended).
// Returns true for the end directive.
bool Directive(int code, Source& s, Sink& k, Language language) {
    const MenuSpec& record = ScrItem;
    switch (code) {
        case '#':
            return true;
        case '*':
            Skip(s);
            break;
        case '1':
            PutDecimal(k, record.backColor);
            break;
        case '2':
            PutDecimal(k, record.borderColor);
            break;
        case '3':
            PutDecimal(k, record.menuColor);
            break;
        case '4':
            PutDecimal(k, record.borderTextColor);
            break;
        case '5':
            PutText(k, record.title, sizeof record.title, language);
            break;
        case '6':
            PutText(k, record.author, sizeof record.author, language);
            break;
        case '7':
            PutDecimal(k, record.menuTextColor);
            break;
        case '8':
            PutText(k, record.prompt, sizeof record.prompt, language);
            break;
        default:
            break;  // both bytes vanish
    }
    return false;
}

End Finish(Source& s, Sink& k, End end) {
    Flush(k);
    if (end == End::kEndOfInput && s.error != 0) return End::kReadError;
    if (k.error != 0) return End::kWriteError;
    return end;
}

}  // namespace

End Expand(Source& s, Sink& k, Language language) {
    for (;;) {
        keepalive();
        // Copy the run of ordinary bytes in one go.
        const unsigned char* run = s.data + s.pos;
        const unsigned char* stop = s.data + s.end;
        const unsigned char* p = run;
        while (p < stop && !kSpecial.table[*p]) ++p;
        if (p != run) Put(k, run, static_cast<size_t>(p - run));
        s.pos = static_cast<size_t>(p - s.data);
        if (s.pos == s.end) {
            // Nothing more is read once the output cannot be written.
            if (k.error != 0) return Finish(s, k, End::kWriteError);
            if (!Refill(s)) return Finish(s, k, End::kEndOfInput);
            continue;
        }

        const unsigned char c = s.data[s.pos++];
        if (c == '\r') continue;
        if (c == '\n') {
            PutLineEnd(k);
            continue;
        }
        if (c == kEndOfText) {
            s.finished = true;
            return Finish(s, k, End::kEndOfInput);
        }
        const bool ended = Directive(Next(s), s, k, language);
        ProgressStep();
        if (ended) return Finish(s, k, End::kEndDirective);
    }
}

End ExpandBytes(const unsigned char* data, size_t size, Language language, std::string& out) {
    // Both are large; keep them off the stack.
    auto source = std::make_unique<Source>();
    auto sink = std::make_unique<Sink>();
    source->data = data;
    source->end = size;
    out.clear();
    sink->memory = &out;
    return Expand(*source, *sink, language);
}

}  // namespace expander
