// The expansion loop: text-mode reading, directives, field escaping and the
// progress steps it reports. It draws nothing and waits only for its
// template's reads (telling of every frame waited), so it builds without
// the toolkit or a backend (the fuzz target does). Sections:
//   reading        blocks of the template, the next character in text mode
//   the reader     the thread a file's reads wait on, while this one stays
//                  responsive
//   writing        the output's block, its writes and their write-back
//   field values   each field written once per expansion, escaped for its
//                  language
//   the copy loop  text between directives, many bytes at a time
//   directives     their effects, the progress reported, Expand itself
#include "expander.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#define ZENTRELLO_READ_THREAD 1
#include <signal.h>
#include <sys/uio.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#endif

#ifdef _WIN32
#include <io.h>

#include "win32error.h"
#endif

#if defined(__SSE2__)
#include <emmintrin.h>  // the copy loop's search, sixteen bytes at a time
#endif

#include "scritem.h"

// The expander's globals: whom it tells of its progress, and whom it asks
// while a read waits, as the store does while it waits for the folder
// (buildmenu.h).
void (*buildProgress)(BuildProgress event) = nullptr;
bool (*buildWait)(BuildWait state) = nullptr;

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

void Tell(BuildProgress event) {
    if (buildProgress != nullptr) buildProgress(event);
}

// One read() of up to kReadBlock bytes: what read() returned, and its
// errno when that is negative.
struct ReadResult {
    ssize_t got = 0;
    int error = 0;
};

ReadResult ReadInLine(int fd, unsigned char* block) {
    ReadResult result{read(fd, block, kReadBlock), 0};
    if (result.got < 0) result.error = errno;
    return result;
}

}  // namespace

// --- the reader ------------------------------------------------------------------

#if ZENTRELLO_READ_THREAD
// A read of a file may wait for as long as its file system does (a hung
// network or user-space mount), and nothing the window sends is taken in
// meanwhile, a close request included. So a read that could wait is made
// by a thread of the expansion's own, while this one waits for it a frame
// at a time and tells of each frame waited (kInterrupted), which takes in
// the window's events and acts on a stop request at once: the program
// then ends with the read still waiting, its exit handler undoing the run.
// Each frame it also asks buildWait (kReading) whether to wait on; a no
// gives the read up (kGaveUp): its thread is left to end whenever the read
// does, with a descriptor and a block of its own, so that nothing it
// still touches belongs to the expansion.
//
// A block the system holds in memory already is read here, without
// waiting (Linux's RWF_NOWAIT), so that the common case stays on one
// thread: handing each block to another thread and back costs a large
// template a good tenth of its time. Anything else (a block not in memory,
// a file system that cannot tell, the end of the file) goes to the thread.
// The thread starts at the first such read and makes one read at a time,
// only when asked; it takes no signal (all are blocked in it), so that
// every signal reaches the thread that acts on it.
class Reader {
  public:
    Reader() = default;
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    // Ends the thread; one still in a read that was given up is left to it.
    ~Reader() {
        if (!thread_.joinable()) return;
        std::unique_lock<std::mutex> lock(shared_->mutex);
        shared_->quit = true;
        shared_->wake.notify_all();
        const bool reading = shared_->asked;
        lock.unlock();
        if (reading) {
            thread_.detach();
        } else {
            thread_.join();
        }
    }

    // The next block of `fd`, read into `into` (kReadBlock bytes).
    ReadResult Read(int fd, unsigned char* into) {
        if (gaveUp_) return ReadResult{-1, kGaveUp};
#if defined(__linux__) && defined(RWF_NOWAIT)
        if (waitFree_) {
            iovec whole = {into, kReadBlock};
            const ssize_t got = preadv2(fd, &whole, 1, -1, RWF_NOWAIT);
            if (got > 0) return ReadResult{got, 0};
            // EAGAIN: not in memory (yet); EINTR: a signal came first; 0:
            // the end, which the thread's read confirms. Any other error:
            // the file system cannot read so, or the read fails, which the
            // thread's read reports.
            if (got < 0 && errno != EAGAIN && errno != EINTR) waitFree_ = false;
        }
#endif
        if (inLine_ || (!thread_.joinable() && !Start(fd))) {
            inLine_ = true;  // no thread to be had: each read made as it comes
            return ReadInLine(fd, into);
        }
        std::unique_lock<std::mutex> lock(shared_->mutex);
        shared_->asked = true;
        shared_->wake.notify_all();
        bool told = false;  // buildWait was told that this read waits
        while (!shared_->wake.wait_for(lock, kFrame, [this] { return !shared_->asked; })) {
            lock.unlock();
            Tell(BuildProgress::kInterrupted);
            const bool waitOn = buildWait == nullptr || buildWait(BuildWait::kReading);
            told = told || buildWait != nullptr;
            lock.lock();
            if (!waitOn && shared_->asked) {
                gaveUp_ = true;
                break;
            }
        }
        ReadResult result{-1, kGaveUp};
        if (!gaveUp_) {
            result = shared_->result;
            if (result.got > 0) std::memcpy(into, shared_->block, static_cast<size_t>(result.got));
        }
        lock.unlock();
        if (told) buildWait(BuildWait::kOver);
        return result;
    }

  private:
    static constexpr std::chrono::milliseconds kFrame{10};  // between two turns of the window

    // What the thread shares with the expansion; the last of the two to
    // let go of it frees it, and closes the thread's descriptor.
    struct Shared {
        int fd = -1;                      // the thread's own duplicate of the file's descriptor
        std::mutex mutex;                 // guards the fields below
        std::condition_variable wake;     // a read asked for or made, or the end
        bool asked = false;               // a read is asked for and not yet made
        ReadResult result;                // the last read made
        bool quit = false;                // the expansion is over: no more reads
        unsigned char block[kReadBlock];  // where the thread's read puts its bytes
        ~Shared() {
            if (fd >= 0) close(fd);
        }
    };

    bool Start(int fd) {
        shared_ = std::make_shared<Shared>();
        shared_->fd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (shared_->fd < 0) return false;
        sigset_t all, before;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &before);
        try {
            thread_ = std::thread(Serve, shared_);
        } catch (const std::system_error&) {
        }
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        return thread_.joinable();
    }

    // A read broken off (no signal reaches this thread, but a debugger's
    // or a leak checker's attaching to it does) is passed on like any
    // other: it is made again only if asked for again, and the program may
    // be ending. The descriptor is a duplicate: it shares the file's
    // position with the expansion's.
    static void Serve(std::shared_ptr<Shared> shared) {
        std::unique_lock<std::mutex> lock(shared->mutex);
        for (;;) {
            shared->wake.wait(lock, [&shared] { return shared->quit || shared->asked; });
            if (shared->quit) return;
            lock.unlock();
            const ReadResult result = ReadInLine(shared->fd, shared->block);
            lock.lock();
            shared->result = result;
            shared->asked = false;
            shared->wake.notify_all();
        }
    }

    std::thread thread_;
    std::shared_ptr<Shared> shared_;  // set when the thread starts
    bool waitFree_ = true;            // a read of what is in memory is tried first
    bool inLine_ = false;             // no thread could be started: reads are made in line
    bool gaveUp_ = false;             // buildWait gave a read up: no more are made
};
#else
// Reads are made as they come.
class Reader {
  public:
    ReadResult Read(int fd, unsigned char* into) { return ReadInLine(fd, into); }
};
#endif

namespace {

bool Refill(Source& source) {
    if (source.finished || source.fd < 0) {
        source.finished = true;
        return false;
    }
    for (;;) {
        const ReadResult read = source.reader->Read(source.fd, source.block);
        if (read.got > 0) {
            source.data = source.block;
            source.pos = 0;
            source.end = static_cast<size_t>(read.got);
            return true;
        }
        // A read that waits (a file on a hung mount) can be broken by a
        // signal, the program's stop signals among them: whoever listens
        // acts on a stop request before the read is tried again.
        if (read.got < 0 && read.error == EINTR) {
            Tell(BuildProgress::kInterrupted);
            continue;
        }
        if (read.got < 0) source.error = read.error;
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

// Writes some of `count` bytes to the sink's file: the count written, or
// -1 with sink.error set. On Windows through the system's own call, whose
// error says what went wrong: the C library's _write reports a full disk
// as EINVAL.
long long WriteSome(Sink& sink, const unsigned char* bytes, size_t count) {
#ifdef _WIN32
    const HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(sink.fd));
    const DWORD chunk = static_cast<DWORD>(count < kWriteBlock ? count : kWriteBlock);
    DWORD put = 0;
    if (!WriteFile(file, bytes, chunk, &put, nullptr)) {
        const DWORD error = GetLastError();
        sink.error = error == ERROR_SUCCESS ? EIO : win32error::ErrorOf(error);
        return -1;
    }
#else
    ssize_t put;
    do put = write(sink.fd, bytes, count);
    while (put < 0 && errno == EINTR);
    if (put < 0) {
        sink.error = errno;
        return -1;
    }
#endif
    if (put == 0) {  // nothing written and no error: a device that takes no more
        sink.error = EIO;
        return -1;
    }
    return static_cast<long long>(put);
}

void WriteOut(Sink& sink, const unsigned char* bytes, size_t count) {
    if (sink.error != 0) return;
    if (sink.memory != nullptr) {
        sink.memory->append(reinterpret_cast<const char*>(bytes), count);
        return;
    }
    if (sink.fd < 0) return;
    while (count > 0) {
        const long long put = WriteSome(sink, bytes, count);
        if (put < 0) return;
        bytes += put;
        count -= static_cast<size_t>(put);
        sink.written += static_cast<size_t>(put);
    }
#if defined(__linux__) && defined(SYNC_FILE_RANGE_WRITE)
    // Only starts the disk writes and waits for none of them; a failure
    // leaves the work to the final sync, which reports errors.
    if (sink.writebackStep != 0 && sink.written - sink.writebackFrom >= sink.writebackStep) {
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

// Adds a field's value; `count` is at most kValueMax, far below a block.
void Put(Sink& sink, const unsigned char* bytes, size_t count) {
    if (sink.used + count > kWriteBlock) Flush(sink);
    std::memcpy(sink.block + sink.used, bytes, count);
    sink.used += count;
}

// --- field values ----------------------------------------------------------------

// The longest value a field can have: every character of the longest
// text (its array's size, should the NUL be missing) escaped as Pascal's
// 'text'#NNN'text' (six bytes).
constexpr size_t kTextMax = kTitleMax + 1;
static_assert(sizeof ScrItem.author <= kTextMax && sizeof ScrItem.prompt <= kTextMax,
              "the title is the longest text");
constexpr size_t kValueMax = 6 * kTextMax;

// A field as the output gets it. The record does not change while an
// expansion runs, so each field's value is made once per expansion and a
// directive writes it in one piece.
struct Value {
    unsigned char bytes[kValueMax];
    size_t size = 0;
    void Add(const unsigned char* more, size_t count) {
        std::memcpy(bytes + size, more, count);
        size += count;
    }
    void Add(unsigned char c) { bytes[size++] = c; }
};

void AddDecimal(Value& value, int number) {
    char digits[12];
    int n = 0;
    unsigned magnitude =
        number < 0 ? 0u - static_cast<unsigned>(number) : static_cast<unsigned>(number);
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (number < 0) digits[n++] = '-';
    while (n > 0) value.Add(static_cast<unsigned char>(digits[--n]));
}

bool Printable(unsigned char c) {
    return c >= 32 && c < 127;
}

// A text field as the body of a C string literal: no byte can end the
// literal, start an escape, form a trigraph or depend on the source
// character set. Octal escapes always have three digits, so a digit after
// one is never taken into it.
void AddCText(Value& value, const unsigned char* text) {
    unsigned char previous = 0;
    for (; *text != 0; previous = *text, ++text) {
        const unsigned char c = *text;
        if (c == '"' || c == '\\' || (c == '?' && previous == '?')) {
            const unsigned char escaped[2] = {'\\', c};
            value.Add(escaped, 2);
        } else if (!Printable(c)) {
            const unsigned char octal[4] = {'\\', static_cast<unsigned char>('0' + (c >> 6)),
                                            static_cast<unsigned char>('0' + ((c >> 3) & 7)),
                                            static_cast<unsigned char>('0' + (c & 7))};
            value.Add(octal, 4);
        } else {
            value.Add(c);
        }
    }
}

// A text field as the body of a Pascal string literal: a quote doubled, any
// other byte outside printable ASCII closed off as 'text'#NNN'text', which
// splices into whatever literal surrounds it.
void AddPascalText(Value& value, const unsigned char* text) {
    for (; *text != 0; ++text) {
        const unsigned char c = *text;
        if (c == '\'') {
            value.Add(reinterpret_cast<const unsigned char*>("''"), 2);
        } else if (!Printable(c)) {
            const unsigned char code[6] = {'\'',
                                           '#',
                                           static_cast<unsigned char>('0' + c / 100),
                                           static_cast<unsigned char>('0' + c / 10 % 10),
                                           static_cast<unsigned char>('0' + c % 10),
                                           '\''};
            value.Add(code, 6);
        } else {
            value.Add(c);
        }
    }
}

// Byte for byte, but a line end goes out as CR LF like any other.
void AddVerbatimText(Value& value, const unsigned char* text) {
    for (; *text != 0; ++text) {
        if (*text == '\n') {
            value.Add(reinterpret_cast<const unsigned char*>("\r\n"), 2);
        } else {
            value.Add(*text);
        }
    }
}

// How each language writes a text field: one row a language, in the order
// of the enumeration, so that the language's value is its row.
struct TextRule {
    Language language;
    void (*add)(Value& value, const unsigned char* text);
};
constexpr TextRule kTextRules[] = {
    {Language::C, AddCText},
    {Language::Pascal, AddPascalText},
    {Language::Verbatim, AddVerbatimText},
};

constexpr bool RowsInEnumOrder() {
    for (size_t i = 0; i < sizeof kTextRules / sizeof kTextRules[0]; ++i)
        if (static_cast<size_t>(kTextRules[i].language) != i) return false;
    return true;
}
static_assert(RowsInEnumOrder(), "kTextRules is indexed by Language");

void AddText(Value& value, const char* field, size_t capacity, Language language) {
    // The record's arrays are NUL-terminated by contract; a copy bounded by
    // the array keeps a broken record from reading past it.
    unsigned char text[kTextMax + 1];
    size_t n = 0;
    while (n < capacity && n < sizeof text - 1 && field[n] != '\0') {
        text[n] = static_cast<unsigned char>(field[n]);
        ++n;
    }
    text[n] = 0;
    kTextRules[static_cast<size_t>(language)].add(value, text);
}

// The values of the field directives "1" to "8", in the order of their codes.
constexpr int kFieldCount = 8;
void MakeValues(Language language, Value (&values)[kFieldCount]) {
    const MenuSpec& record = ScrItem;
    AddDecimal(values[0], record.backColor);
    AddDecimal(values[1], record.borderColor);
    AddDecimal(values[2], record.menuColor);
    AddDecimal(values[3], record.borderTextColor);
    AddText(values[4], record.title, sizeof record.title, language);
    AddText(values[5], record.author, sizeof record.author, language);
    AddDecimal(values[6], record.menuTextColor);
    AddText(values[7], record.prompt, sizeof record.prompt, language);
}

// --- the copy loop -------------------------------------------------------------

// CopyChunk(from, to) copies kChunk bytes from `from` to `to` as they are
// and returns the index of the first special byte among them, or kChunk
// when there is none; the caller keeps the bytes up to that index. The
// widest way the target has is taken, unless ZENTRELLO_COPY_CHUNK names
// one (the fuzz targets build each way, so that all three are tested).
#if !defined(ZENTRELLO_COPY_CHUNK)
#if defined(__SSE2__)
#define ZENTRELLO_COPY_CHUNK 16
#elif defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define ZENTRELLO_COPY_CHUNK 8
#else
#define ZENTRELLO_COPY_CHUNK 1
#endif
#endif

#if ZENTRELLO_COPY_CHUNK == 16
// Sixteen bytes at a time, as every x86-64 processor can.
constexpr size_t kChunk = 16;
size_t CopyChunk(const unsigned char* from, unsigned char* to) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), bytes);
    const __m128i hits = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')),
                     _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))),
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(kDirective))),
                     _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(kEndOfText)))));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
    return mask != 0 ? static_cast<size_t>(__builtin_ctz(mask)) : kChunk;
}
#elif ZENTRELLO_COPY_CHUNK == 8
// Eight bytes at a time in a little-endian word: the word holds the byte b where word ^
// (b in every byte) has a zero byte, and (v - 0x01..01) & ~v & 0x80..80
// marks v's zero bytes exactly up to the first one (a borrow can mark
// bytes above it, never below). So the lowest mark of the four searches is
// the first special byte, which in a little-endian word comes first in
// memory.
constexpr size_t kChunk = 8;
size_t CopyChunk(const unsigned char* from, unsigned char* to) {
    constexpr uint64_t kOnes = 0x0101010101010101u;
    constexpr uint64_t kHighs = 0x8080808080808080u;
    const auto zeros = [](uint64_t v) { return (v - kOnes) & ~v & kHighs; };
    uint64_t word;
    std::memcpy(&word, from, sizeof word);
    std::memcpy(to, &word, sizeof word);
    const uint64_t marks = zeros(word ^ (kOnes * '\n')) | zeros(word ^ (kOnes * '\r')) |
                           zeros(word ^ (kOnes * kDirective)) | zeros(word ^ (kOnes * kEndOfText));
    return marks != 0 ? static_cast<size_t>(__builtin_ctzll(marks) >> 3) : kChunk;
}
#else
constexpr size_t kChunk = 1;
size_t CopyChunk(const unsigned char* from, unsigned char* to) {
    *to = *from;
    return kSpecial.table[*from] ? 0 : 1;
}
#endif
static_assert(kChunk < kWriteBlock, "a chunk and a line end fit the write block");

// Copies the text of the source's block to the sink, each LF as CR LF and
// without its CRs, up to the block's end or the first directive byte or
// 0x1A, which is left unread. A chunk is stored whole however much of it
// is text, and a CR LF may follow its last text byte, so the block always
// keeps room for a chunk and one byte more.
void CopyText(Source& source, Sink& sink) {
    const unsigned char* p = source.data + source.pos;
    const unsigned char* const end = source.data + source.end;
    unsigned char* out = sink.block + sink.used;
    unsigned char* const full = sink.block + kWriteBlock;
    for (;;) {
        if (static_cast<size_t>(full - out) < kChunk + 1) {
            sink.used = static_cast<size_t>(out - sink.block);
            Flush(sink);
            out = sink.block;
        }
        unsigned char c;
        if (static_cast<size_t>(end - p) >= kChunk) {
            const size_t text = CopyChunk(p, out);
            p += text;
            out += text;
            if (text == kChunk) continue;
            c = *p;
        } else if (p == end) {
            break;
        } else if (!kSpecial.table[c = *p]) {
            *out++ = c;
            ++p;
            continue;
        }
        if (c == '\n') {
            out[0] = '\r';
            out[1] = '\n';
            out += 2;
        } else if (c != '\r') {
            break;  // a directive or the end of the text
        }
        ++p;
    }
    sink.used = static_cast<size_t>(out - sink.block);
    source.pos = static_cast<size_t>(p - source.data);
}

// --- directives ----------------------------------------------------------------

// Discards up to kSkipLimit characters, stopping after the first line end.
void Skip(Source& source) {
    for (int i = 0; i < kSkipLimit; ++i) {
        const int c = Next(source);
        if (c < 0 || c == '\n') return;
    }
}

// Carries out the directive whose code is `code` (-1: the input ended).
// Returns true for the end directive.
bool Directive(int code, Source& source, Sink& sink, const Value (&values)[kFieldCount]) {
    if (code >= '1' && code < '1' + kFieldCount) {
        const Value& value = values[code - '1'];
        Put(sink, value.bytes, value.size);
    } else if (code == '*') {
        Skip(source);
    }
    // Any other code writes nothing: both bytes vanish.
    return code == '#';
}

End Finish(Source& source, Sink& sink, End end) {
    Flush(sink);
    if (end == End::kEndOfInput && source.error != 0) return End::kReadError;
    if (sink.error != 0) return End::kWriteError;
    return end;
}

}  // namespace

namespace {

End ExpandWith(Source& source, Sink& sink, Language language) {
    Value values[kFieldCount];
    MakeValues(language, values);
    for (;;) {
        CopyText(source, sink);
        if (source.pos == source.end) {
            // Nothing more is read once the output cannot be written.
            if (sink.error != 0) return Finish(source, sink, End::kWriteError);
            // Once a block: a block takes the same time whatever it holds,
            // give or take its fields.
            Tell(BuildProgress::kWorking);
            if (!Refill(source)) return Finish(source, sink, End::kEndOfInput);
            continue;
        }
        if (source.data[source.pos++] == kEndOfText) {
            source.finished = true;
            return Finish(source, sink, End::kEndOfInput);
        }
        const bool ended = Directive(Next(source), source, sink, values);
        Tell(BuildProgress::kDirective);
        if (ended) return Finish(source, sink, End::kEndDirective);
    }
}

}  // namespace

End Expand(Source& source, Sink& sink, Language language) {
    Reader reader;
    source.reader = &reader;
    const End end = ExpandWith(source, sink, language);
    source.reader = nullptr;
    return end;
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
