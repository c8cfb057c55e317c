// The expansion loop: text-mode reading, directives, field escaping and the
// progress steps it reports. It draws nothing and waits for nothing, so it
// builds without the toolkit or a backend (the fuzz target does).
#include "expander.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "menuspec.h"

// The expander's only global: whom it tells of its progress (buildmenu.h).
void (*buildProgress)(BuildProgress event) = nullptr;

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

bool Refill(Source& source) {
    if (source.finished || source.fd < 0) {
        source.finished = true;
        return false;
    }
    for (;;) {
        const ssize_t got = read(source.fd, source.block, kReadBlock);
        if (got > 0) {
            source.data = source.block;
            source.pos = 0;
            source.end = static_cast<size_t>(got);
            return true;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) source.error = errno;
        source.finished = true;
        return false;
    }
}

// The next character after the text-mode handling, or -1 at the end.
int Next(Source& source) {
    for (;;) {
        if (source.pos == source.end && !Refill(source)) return -1;
        const unsigned char c = source.data[source.pos++];
        if (c == '\r') continue;
        if (c == kEndOfText) {
            source.finished = true;
            source.pos = source.end;
            return -1;
        }
        return c;
    }
}

// --- writing -----------------------------------------------------------------

void WriteOut(Sink& sink, const unsigned char* bytes, size_t count) {
    if (sink.error != 0) return;
    if (sink.memory != nullptr) {
        sink.memory->append(reinterpret_cast<const char*>(bytes), count);
        return;
    }
    if (sink.fd < 0) return;
    while (count > 0) {
        const ssize_t put = write(sink.fd, bytes, count);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            sink.error = put < 0 ? errno : EIO;
            return;
        }
        bytes += put;
        count -= static_cast<size_t>(put);
        sink.written += static_cast<size_t>(put);
    }
#if defined(__linux__) && defined(SYNC_FILE_RANGE_WRITE)
    // Only starts the disk writes and waits for none of them; a failure
    // leaves the work to the final sync, which reports errors.
    if (sink.written - sink.writebackFrom >= kWritebackStep) {
        sync_file_range(sink.fd, static_cast<off_t>(sink.writebackFrom),
                        static_cast<off_t>(sink.written - sink.writebackFrom),
                        SYNC_FILE_RANGE_WRITE);
        sink.writebackFrom = sink.written;
    }
#endif
}

void Flush(Sink& sink) {
    WriteOut(sink, sink.block, sink.used);
    sink.used = 0;
}

void Put(Sink& sink, const unsigned char* bytes, size_t count) {
    if (sink.used + count > kWriteBlock) {
        Flush(sink);
        if (count > kWriteBlock / 2) {
            WriteOut(sink, bytes, count);
            return;
        }
    }
    std::memcpy(sink.block + sink.used, bytes, count);
    sink.used += count;
}

void Put(Sink& sink, const char* text) {
    Put(sink, reinterpret_cast<const unsigned char*>(text), std::strlen(text));
}

// Every LF that reaches the output goes out as CR LF.
void PutLineEnd(Sink& sink) {
    Put(sink, reinterpret_cast<const unsigned char*>("\r\n"), 2);
}

void PutDecimal(Sink& sink, int value) {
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
    Put(sink, reinterpret_cast<const unsigned char*>(text), static_cast<size_t>(n));
}

bool Printable(unsigned char c) {
    return c >= 32 && c < 127;
}

// A text field as the body of a C string literal: no byte can end the
// literal, start an escape, form a trigraph or depend on the source
// character set. Octal escapes always have three digits, so a digit after
// one is never taken into it.
void PutCText(Sink& sink, const unsigned char* text) {
    unsigned char previous = 0;
    for (; *text != 0; previous = *text, ++text) {
        const unsigned char c = *text;
        if (c == '"' || c == '\\' || (c == '?' && previous == '?')) {
            const unsigned char escaped[2] = {'\\', c};
            Put(sink, escaped, 2);
        } else if (!Printable(c)) {
            const unsigned char octal[4] = {'\\', static_cast<unsigned char>('0' + (c >> 6)),
                                            static_cast<unsigned char>('0' + ((c >> 3) & 7)),
                                            static_cast<unsigned char>('0' + (c & 7))};
            Put(sink, octal, 4);
        } else {
            Put(sink, &c, 1);
        }
    }
}

// A text field as the body of a Pascal string literal: a quote doubled, any
// other byte outside printable ASCII closed off as 'text'#NNN'text', which
// splices into whatever literal surrounds it.
void PutPascalText(Sink& sink, const unsigned char* text) {
    for (; *text != 0; ++text) {
        const unsigned char c = *text;
        if (c == '\'') {
            Put(sink, "''");
        } else if (!Printable(c)) {
            const unsigned char code[6] = {'\'',
                                           '#',
                                           static_cast<unsigned char>('0' + c / 100),
                                           static_cast<unsigned char>('0' + c / 10 % 10),
                                           static_cast<unsigned char>('0' + c % 10),
                                           '\''};
            Put(sink, code, 6);
        } else {
            Put(sink, &c, 1);
        }
    }
}

void PutVerbatimText(Sink& sink, const unsigned char* text) {
    for (; *text != 0; ++text) {
        if (*text == '\n') {
            PutLineEnd(sink);
        } else {
            Put(sink, text, 1);
        }
    }
}

// How each language writes a text field: one row a language, in the order
// of the enumeration, so that the language's value is its row.
struct TextRule {
    Language language;
    void (*put)(Sink& sink, const unsigned char* text);
};
constexpr TextRule kTextRules[] = {
    {Language::C, PutCText},
    {Language::Pascal, PutPascalText},
    {Language::Verbatim, PutVerbatimText},
};

constexpr bool RowsInEnumOrder() {
    for (size_t i = 0; i < sizeof kTextRules / sizeof kTextRules[0]; ++i)
        if (static_cast<size_t>(kTextRules[i].language) != i) return false;
    return true;
}
static_assert(RowsInEnumOrder(), "kTextRules is indexed by Language");

void PutText(Sink& sink, const char* field, size_t capacity, Language language) {
    // The record's arrays are NUL-terminated by contract; a copy bounded by
    // the array keeps a broken record from reading past it.
    unsigned char text[64];
    size_t n = 0;
    while (n < capacity && n < sizeof text - 1 && field[n] != '\0') {
        text[n] = static_cast<unsigned char>(field[n]);
        ++n;
    }
    text[n] = 0;
    kTextRules[static_cast<size_t>(language)].put(sink, text);
}

// --- directives ----------------------------------------------------------------

void Tell(BuildProgress event) {
    if (buildProgress != nullptr) buildProgress(event);
}

// Discards up to kSkipLimit characters, stopping after the first line end.
void Skip(Source& source) {
    for (int i = 0; i < kSkipLimit; ++i) {
        const int c = Next(source);
        if (c < 0 || c == '\n') return;
    }
}

// Carries out the directive whose code is `code` (-1: the input ended).
// Returns true for the end directive.
bool Directive(int code, Source& source, Sink& sink, Language language) {
    const MenuSpec& record = ScrItem;
    switch (code) {
        case '#':
            return true;
        case '*':
            Skip(source);
            break;
        case '1':
            PutDecimal(sink, record.backColor);
            break;
        case '2':
            PutDecimal(sink, record.borderColor);
            break;
        case '3':
            PutDecimal(sink, record.menuColor);
            break;
        case '4':
            PutDecimal(sink, record.borderTextColor);
            break;
        case '5':
            PutText(sink, record.title, sizeof record.title, language);
            break;
        case '6':
            PutText(sink, record.author, sizeof record.author, language);
            break;
        case '7':
            PutDecimal(sink, record.menuTextColor);
            break;
        case '8':
            PutText(sink, record.prompt, sizeof record.prompt, language);
            break;
        default:
            break;  // both bytes vanish
    }
    return false;
}

End Finish(Source& source, Sink& sink, End end) {
    Flush(sink);
    if (end == End::kEndOfInput && source.error != 0) return End::kReadError;
    if (sink.error != 0) return End::kWriteError;
    return end;
}

}  // namespace

End Expand(Source& source, Sink& sink, Language language) {
    for (;;) {
        Tell(BuildProgress::kWorking);
        // Copy the run of ordinary bytes in one go.
        const unsigned char* run = source.data + source.pos;
        const unsigned char* stop = source.data + source.end;
        const unsigned char* p = run;
        while (p < stop && !kSpecial.table[*p]) ++p;
        if (p != run) Put(sink, run, static_cast<size_t>(p - run));
        source.pos = static_cast<size_t>(p - source.data);
        if (source.pos == source.end) {
            // Nothing more is read once the output cannot be written.
            if (sink.error != 0) return Finish(source, sink, End::kWriteError);
            if (!Refill(source)) return Finish(source, sink, End::kEndOfInput);
            continue;
        }

        const unsigned char c = source.data[source.pos++];
        if (c == '\r') continue;
        if (c == '\n') {
            PutLineEnd(sink);
            continue;
        }
        if (c == kEndOfText) {
            source.finished = true;
            return Finish(source, sink, End::kEndOfInput);
        }
        const bool ended = Directive(Next(source), source, sink, language);
        Tell(BuildProgress::kDirective);
        if (ended) return Finish(source, sink, End::kEndDirective);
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
