/*
 * Speaks the kernel's FUSE protocol over one descriptor, fd_, which the mount and all later calls
 * share. Start opens the device and mounts with it, and Next then reads one request at a time,
 * settling the set-up ones through Reply. A read, flush or interrupt goes back to the caller
 * unanswered, and the process behind a read or flush sleeps until Answer passes its id back or the
 * connection ends. Next has to be running while another process opens the file, since nothing else
 * answers the look-up and open.
 */
#include "hung_mount.h"

#include <fcntl.h>
#include <linux/fuse.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace hung_mount {
namespace {

constexpr uint64_t kFileNode = 2;         // the one file's node; the root is 1
constexpr uint64_t kFileSize = 1 << 20;   // bytes the file says it has
constexpr uint64_t kValidSeconds = 3600;  // the kernel keeps names and attributes this long
constexpr size_t kBufferSize = 1 << 17;   // above the kernel's minimum and its largest write

// Header and body go out in one write, because the device takes each write as one whole answer.
// The protocol wants errors negative, so ENOENT (2) leaves as -2, and an answer without a body is
// the 16-byte header alone.
void Reply(int fd, uint64_t unique, int error, const void* body, size_t size) {
    fuse_out_header header{};
    header.len = static_cast<uint32_t>(sizeof header + size);
    header.error = -error;
    header.unique = unique;
    std::vector<char> bytes(sizeof header + size);
    std::memcpy(bytes.data(), &header, sizeof header);
    // memcpy must not be given a null pointer, even for no bytes.
    if (size > 0) std::memcpy(bytes.data() + sizeof header, body, size);
    const ssize_t ignored = write(fd, bytes.data(), bytes.size());
    (void)ignored;  // a reader that has gone makes the kernel refuse the answer
}

fuse_attr AttrOf(uint64_t node) {
    fuse_attr attr{};
    attr.ino = node;
    attr.nlink = 1;
    attr.blksize = 4096;
    if (node == kFileNode) {
        attr.mode = S_IFREG | 0444;
        attr.size = kFileSize;
        // Blocks are counted in units of 512 bytes whatever blksize says: 1048576 / 512 = 2048.
        attr.blocks = kFileSize / 512;
    } else {
        attr.mode = S_IFDIR | 0755;
        attr.nlink = 2;
    }
    return attr;
}

}  // namespace

std::string Mount::Start(const std::string& at) {
    fd_ = open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fd_ < 0) return std::string("no /dev/fuse: ") + std::strerror(errno);
    // rootmode is read as octal: 40000 is S_IFDIR, the type AttrOf gives the root.
    const std::string options =
        "fd=" + std::to_string(fd_) + ",rootmode=40000,user_id=0,group_id=0";
    if (mount("zentrello-test", at.c_str(), "fuse", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        // The reason is taken before Abort, whose close may change errno.
        const std::string why = std::string("no FUSE mount: ") + std::strerror(errno);
        Abort();
        return why;
    }
    return "";
}

std::string Mount::StartPrivately(const std::string& at) {
    if (unshare(CLONE_NEWNS) != 0) return "no mount namespace";
    // The new namespace inherits how mounts propagate, so under a shared "/" the mount would still
    // reach other namespaces.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return "mounts not private";
    return Start(at);
}

Request Mount::Next(pid_t watched) {
    std::vector<char> buffer(kBufferSize);
    // A pidfd turns readable when its process ends, so one poll can wait for that and for
    // requests. If it cannot be opened, only the device is watched.
    const int pidfd = watched != 0 ? static_cast<int>(syscall(SYS_pidfd_open, watched, 0)) : -1;
    for (;;) {
        pollfd waits[2] = {{fd_, POLLIN, 0}, {pidfd, POLLIN, 0}};
        if (poll(waits, pidfd >= 0 ? 2 : 1, -1) < 0 && errno == EINTR) continue;
        // When both are ready the request is read first; the end is reported only once no request
        // is waiting.
        if (pidfd >= 0 && (waits[1].revents & POLLIN) != 0 && (waits[0].revents & POLLIN) == 0) {
            close(pidfd);
            return {};
        }
        const ssize_t got = read(fd_, buffer.data(), buffer.size());
        if (got < 0 && (errno == EINTR || errno == ENOENT))
            continue;  // ENOENT: a request withdrawn
        // The cast keeps the comparison signed, so a failed read's -1 counts as too short.
        if (got < static_cast<ssize_t>(sizeof(fuse_in_header))) {
            if (pidfd >= 0) close(pidfd);
            return {};
        }
        fuse_in_header in;
        std::memcpy(&in, buffer.data(), sizeof in);
        const char* body = buffer.data() + sizeof in;
        switch (in.opcode) {
            case FUSE_INIT: {
                fuse_init_in init;
                std::memcpy(&init, body, sizeof init);
                fuse_init_out out{};
                out.major = FUSE_KERNEL_VERSION;
                out.minor = FUSE_KERNEL_MINOR_VERSION;
                out.max_readahead = init.max_readahead;
                out.max_write = 4096;
                out.time_gran = 1;
                Reply(fd_, in.unique, 0, &out, sizeof out);
                continue;
            }
            case FUSE_LOOKUP: {
                // The body of a look-up is the name itself, ending in a zero byte.
                if (std::strcmp(body, "t.scr") != 0) {
                    Reply(fd_, in.unique, ENOENT, nullptr, 0);
                    continue;
                }
                fuse_entry_out out{};
                out.nodeid = kFileNode;
                out.entry_valid = out.attr_valid = kValidSeconds;
                out.attr = AttrOf(kFileNode);
                Reply(fd_, in.unique, 0, &out, sizeof out);
                continue;
            }
            case FUSE_GETATTR: {
                fuse_attr_out out{};
                out.attr_valid = kValidSeconds;
                out.attr = AttrOf(in.nodeid);
                Reply(fd_, in.unique, 0, &out, sizeof out);
                continue;
            }
            case FUSE_OPEN: {
                // Past the page cache, so that a read waits on the answer
                // to its own request, in the reader's own system call.
                fuse_open_out out{};
                out.fh = 1;
                out.open_flags = FOPEN_DIRECT_IO;
                Reply(fd_, in.unique, 0, &out, sizeof out);
                continue;
            }
            case FUSE_RELEASE:
                Reply(fd_, in.unique, 0, nullptr, 0);
                continue;
            case FUSE_FORGET:
            case FUSE_BATCH_FORGET:
                continue;  // never answered
            case FUSE_READ:
            // Closing the file sends a flush, so the closing process also waits for Answer.
            case FUSE_FLUSH:
                if (pidfd >= 0) close(pidfd);
                return {in.opcode, in.unique, 0};
            // An interrupt has an id of its own; the request it names is still waiting and is the
            // one to answer.
            case FUSE_INTERRUPT: {
                fuse_interrupt_in interrupt;
                std::memcpy(&interrupt, body, sizeof interrupt);
                if (pidfd >= 0) close(pidfd);
                return {in.opcode, in.unique, interrupt.unique};
            }
            default:
                Reply(fd_, in.unique, ENOSYS, nullptr, 0);
                continue;
        }
    }
}

// With error 0 a waiting read gets no bytes, which its reader sees as end of file.
void Mount::Answer(const Request& request, int error) {
    Reply(fd_, request.unique, error, nullptr, 0);
}

// Resetting fd_ makes a second call harmless, such as the destructor's after a failed mount. A
// forked process holding a copy of the descriptor keeps the connection up until its copy is closed
// too.
void Mount::Abort() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

}  // namespace hung_mount
