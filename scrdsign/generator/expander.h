// The expander's engine, shared by buildMenu (files), the fuzz target and
// the benchmark (memory). Not for the rest of the program.
#pragma once

#include <cstddef>
#include <string>

#include "buildmenu.h"

namespace expander {

constexpr size_t kReadBlock = 1 << 16;   // bytes per read()
constexpr size_t kWriteBlock = 1 << 16;  // bytes gathered before a write()
// Bytes written to a file between two starts of its write-back to the disk.
// The store syncs the whole file before it takes its name, and a sync cannot
// be interrupted: started as the file grows, it leaves the last sync only the
// tail, so a stop request at the end of a large output is still acted on at
// once. It also overlaps the disk's writing with the expansion.
constexpr size_t kWritebackStep = 8 << 20;

class Reader;  // the thread a file's reads wait on (expander.cpp)

// Template bytes in text mode. Either a file (fd >= 0, read a block at a
// time into `block`) or a caller's memory (fd -1, `data` points at it).
struct Source {
    int fd = -1;
    const unsigned char* data = block;
    size_t pos = 0, end = 0;   // unread bytes are data[pos..end)
    bool finished = false;     // end of file, 0x1A or a read error met
    int error = 0;             // errno of a failed read()
    Reader* reader = nullptr;  // Expand's own while it runs, for a file's reads
    unsigned char block[kReadBlock];
};

// Output bytes. Either a file (fd >= 0), a string (memory), or nowhere (fd
// -1 and no memory: the expansion still runs for its progress steps). The
// first write error is kept, everything after it is dropped, and the
// expansion ends before its next read.
struct Sink {
    int fd = -1;
    std::string* memory = nullptr;
    int error = 0;
    size_t used = 0;           // bytes gathered in `block`
    size_t written = 0;        // bytes written to the file so far
    size_t writebackFrom = 0;  // where the write-back not yet started begins
    // Bytes between two starts of the write-back; 0 starts none, for a file
    // that is not synced (the benchmark's), which only waits for it.
    size_t writebackStep = kWritebackStep;
    unsigned char block[kWriteBlock];
};

enum class End { kEndDirective, kEndOfInput, kReadError, kWriteError };

// Expands the source into the sink with ScrItem's values, making the
// progress steps, and flushes the sink.
End Expand(Source& source, Sink& sink, Language language);

// Expands template bytes held in memory into `out` (replaced).
End ExpandBytes(const unsigned char* data, size_t size, Language language, std::string& out);

}  // namespace expander
