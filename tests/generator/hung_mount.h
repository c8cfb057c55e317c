// A file system served by the test itself through /dev/fuse, holding one
// file, "t.scr", whose reads are answered only when the test says: the
// template on a hung mount, with the test knowing the moment a reader
// waits in its read. Linux only, and only where this process may mount
// (root in its own mount namespace).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace hung_mount {

// A request from the kernel: its operation (FUSE_READ, FUSE_INTERRUPT,
// FUSE_FLUSH, ...), its id, and for an interrupt the id it interrupts.
struct Request {
    uint32_t opcode = 0;
    uint64_t unique = 0;
    uint64_t interrupted = 0;
};

class Mount {
  public:
    // Mounts at the empty folder `at`; "" or why it cannot.
    std::string Start(const std::string& at);
    // The same in a mount namespace of this process's own (a forked
    // child's), so that no other process sees the mount.
    std::string StartPrivately(const std::string& at);
    // Answers every request that only sets up a read (the handshake, a
    // name's look-up, attributes, open, release) and returns the next
    // other one: a read, an interrupt, a flush. An opcode 0 when the
    // process `watched` (if not 0) ends first or the device fails.
    Request Next(pid_t watched = 0);
    // Answers a request with an error (an errno, positive) or, with 0,
    // with no data.
    void Answer(const Request& request, int error);
    // Ends the connection: every request waiting and to come fails.
    void Abort();
    int device() const { return fd_; }
    ~Mount() { Abort(); }

  private:
    int fd_ = -1;
};

}  // namespace hung_mount
