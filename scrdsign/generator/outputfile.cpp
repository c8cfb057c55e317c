// Storing one output safely. Sections:
//   names in flight   the table the exit handler empties, and fresh names
//   temporaries       Create, Discard, naming an unnamed file
//   the backup        linking or copying the old output, putting it in place
//   placing           Place: the order of the steps and their undoing
//   stale names       RemoveStale
//
// The order of Place, with O the output, B its backup, T the new content
// and N the new backup under a temporary name:
//   1. T is written and synced; an unchanged O ends the run here.
//   2. N is made: a hard link to O, or a copy of it where links are refused.
//   3. N is swapped with B in one step (Linux renameat2 RENAME_EXCHANGE), so
//      the old backup lives on under N's name; where there was no B, N takes
//      the name only if nothing has it (RENAME_NOREPLACE); where the file
//      system cannot swap, N is renamed over B.
//   4. T is named (it had no name till now where the system allows) and
//      swapped with O the same way; if that fails, step 3 is undone.
//   5. T's name, now the old output, and N's, now the old backup, are
//      removed.
// Each rename is atomic, so O and B are always complete files. What an
// exchange brings out is checked to be the file the run looked at (the
// same device and inode, an ordinary file); anything another program put
// there meanwhile is swapped back at once and named as that file's
// failure, so that nothing but the run's own files and the ones it checked
// is ever renamed or removed. Only where a swap cannot be undone (a folder
// made immutable under the run) is a name left holding another file, and
// the failure says which (Failure::oldOutputInBackup).
#include "outputfile.h"

#include <dirent.h>
#include <fcntl.h>
#if defined(__linux__)
#include <linux/fs.h>  // FS_IOC_GETFLAGS, FS_APPEND_FL
#endif
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "console.h"

int (*buildFault)(const char* step) = nullptr;

namespace outputfile {
namespace {

// --- names in flight -----------------------------------------------------------

constexpr size_t kNameMax = 4096;  // bytes, the NUL included

// Names that exist only while a run stores an output. Fixed buffers, so the
// exit handler needs no allocation; an empty name is a free slot.
struct InFlight {
    char temp[kNameMax];       // the new output under its temporary name
    char newBackup[kNameMax];  // the new backup before it is placed; after a swap, the old backup
    char backup[kNameMax];     // "<output>.bak" while a swap is in force
    bool swapped;              // newBackup and backup are swapped and the output not yet placed
    bool handlerSet;           // the exit handler is registered
};
InFlight g_inFlight;

int Fault(const char* step) {
    return buildFault != nullptr ? buildFault(step) : 0;
}

#if defined(__linux__) && defined(RENAME_EXCHANGE)
// Swaps two names in one step; 0 or the errno (EINVAL where the file
// system cannot).
int Swap(const char* a, const char* b) {
    return renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE) == 0 ? 0 : errno;
}
#else
int Swap(const char*, const char*) {
    return EINVAL;
}
#endif

// True for a swap's refusal that says only that the file system cannot.
bool CannotSwap(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// Renames `from` to `to` only when nothing has the name `to`: 0, EEXIST
// when something has, or the errno. Where the file system has no such
// rename, a hard link refuses a name that is taken just as well; with
// neither, a plain rename.
int RenameNoReplace(const char* from, const char* to) {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    if (!CannotSwap(errno)) return errno;
#endif
    if (link(from, to) == 0) {
        unlink(from);
        return 0;
    }
    if (errno == EEXIST) return EEXIST;
    return rename(from, to) == 0 ? 0 : errno;
}

// 0 when `name` is the ordinary file `expected` (the same device and
// inode); else what it is: KindOf's refusal, kChanged for another ordinary
// file, or lstat's errno (ENOENT: nothing has the name).
int Differs(const char* name, const struct stat& expected) {
    struct stat now;
    if (lstat(name, &now) != 0) return errno;
    if (const int kind = KindOf(now); kind != 0) return kind;
    return now.st_dev == expected.st_dev && now.st_ino == expected.st_ino ? 0 : kChanged;
}

// What has `name` now that a rename found it taken: KindOf's refusal, or
// kChanged for an ordinary file.
int WhatTookTheName(const char* name) {
    struct stat now;
    if (lstat(name, &now) != 0) return errno == ENOENT ? kChanged : errno;
    const int kind = KindOf(now);
    return kind != 0 ? kind : kChanged;
}

// Run by exit(): whatever a run had in flight goes, and a swapped backup
// is swapped back first, so the old backup keeps its name.
void RemoveInFlight() {
    if (g_inFlight.swapped) Swap(g_inFlight.newBackup, g_inFlight.backup);
    if (g_inFlight.newBackup[0] != '\0') unlink(g_inFlight.newBackup);
    if (g_inFlight.temp[0] != '\0') unlink(g_inFlight.temp);
}

void Forget(char* name) {
    name[0] = '\0';
}

// "<output>.tmp" and six letters or digits, as mkstemp makes them.
bool PatternFor(const char* output, char* name) {
    const int n = std::snprintf(name, kNameMax, "%s.tmpXXXXXX", output);
    return n > 0 && static_cast<size_t>(n) < kNameMax;
}

void FillRandom(char* name) {
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static uint64_t state = 0;
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    state ^= static_cast<uint64_t>(now.tv_nsec) * 0x9E3779B97F4A7C15ull ^
             static_cast<uint64_t>(getpid()) << 32;
    char* x = name + std::strlen(name) - 6;
    for (int i = 0; i < 6; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        x[i] = kAlphabet[(state >> 33) % (sizeof kAlphabet - 1)];
    }
}

// Gives `name` (a slot) a fresh name of the output's pattern by calling
// `makeAt`, which makes a file at a name or returns its errno (EEXIST: try
// another name).
template <typename MakeAt>
int MakeAtFreshName(const char* output, char* name, MakeAt makeAt) {
    char fresh[kNameMax];
    if (!PatternFor(output, fresh)) return ENAMETOOLONG;
    for (int attempt = 0; attempt < 100; ++attempt) {
        FillRandom(fresh);
        std::memcpy(name, fresh, kNameMax);  // before the file exists: exit() may come any time
        const int error = makeAt(fresh);
        if (error == 0) return 0;
        Forget(name);
        if (error != EEXIST) return error;
    }
    return EEXIST;
}

// --- temporaries -----------------------------------------------------------------

std::string FolderOf(const char* path) {
    const std::string p(path);
    const size_t slash = p.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return p.substr(0, slash);
}

int CreateIn(const char* output, mode_t mode, char* slot, Temporary& temp) {
    if (!g_inFlight.handlerSet) {
        std::atexit(RemoveInFlight);
        g_inFlight.handlerSet = true;
    }
    // A write past the file-size limit (ulimit -f) then fails with EFBIG,
    // which the run reports, instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    temp.name = slot;
    Forget(slot);
#if defined(__linux__) && defined(O_TMPFILE)
    // Without /proc the file could not be named later.
    if (Fault("unnamed temporary") == 0 && access("/proc/self/fd", X_OK) == 0) {
        temp.fd = open(FolderOf(output).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (temp.fd >= 0 && fchmod(temp.fd, mode) == 0) return 0;
        if (temp.fd >= 0) close(temp.fd);
        temp.fd = -1;
        // Any refusal (a file system without O_TMPFILE among them): the
        // named file below meets the same cause and reports it.
    }
#endif
    if (!PatternFor(output, slot)) return ENAMETOOLONG;
    temp.fd = mkostemp(slot, O_CLOEXEC);
    if (temp.fd < 0) {
        const int error = errno;
        Forget(slot);
        return error;
    }
    if (fchmod(temp.fd, mode) != 0) {
        const int error = errno;
        Discard(temp);
        return error;
    }
    return 0;
}

// Gives an unnamed temporary a name of the output's pattern; 0 or errno.
int Name(Temporary& temp, const char* output) {
    if (temp.name[0] != '\0') return 0;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", temp.fd);
    return MakeAtFreshName(output, temp.name, [&path](const char* at) {
        return linkat(AT_FDCWD, path, AT_FDCWD, at, AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
    });
}

// Syncs a written file. A sync cannot be interrupted, and a large output
// can take the disk a good part of a second, so its data goes in steps
// that the window keeps alive between (a close request or a stop signal is
// acted on there); the final fsync then has only the metadata left.
int Sync(int fd) {
#if defined(__linux__) && defined(SYNC_FILE_RANGE_WRITE)
    constexpr off_t kSyncStep = 8 << 20;  // bytes synced in one step
    struct stat info;
    if (fstat(fd, &info) == 0) {
        constexpr unsigned kWholeStep =
            SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER;
        for (off_t at = 0; at < info.st_size; at += kSyncStep) {
            // A file system that cannot sync ranges still has the fsync.
            if (sync_file_range(fd, at, kSyncStep, kWholeStep) != 0) break;
            keepalive();
        }
    }
#endif
    return fsync(fd) == 0 ? 0 : errno;
}

// Syncs and names a written temporary, which stays open; 0 or the errno,
// and on failure the temporary is gone.
int SyncAndName(Temporary& temp, const char* output) {
    int error = Sync(temp.fd);
    if (error == 0) error = Name(temp, output);
    if (error != 0) Discard(temp);
    return error;
}

// Closes a synced and named temporary; 0 or the errno, and on failure the
// temporary is gone.
int CloseNamed(Temporary& temp) {
    const int error = close(temp.fd) == 0 ? 0 : errno;
    temp.fd = -1;
    if (error != 0) Discard(temp);
    return error;
}

// Syncs, names and closes a written temporary; 0 or the errno, and on
// failure the temporary is gone.
int Finish(Temporary& temp, const char* output) {
    const int error = SyncAndName(temp, output);
    return error != 0 ? error : CloseNamed(temp);
}

ssize_t ReadFully(int fd, unsigned char* buffer, size_t count, off_t offset) {
    size_t done = 0;
    while (done < count) {
        const ssize_t got =
            pread(fd, buffer + done, count - done, offset + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

// True when the file at `path` holds exactly the bytes of `fd`. Any doubt
// (an unreadable old file) counts as different, so that a backup is kept.
bool SameContent(const char* path, const struct stat& old, int fd) {
    struct stat fresh;
    if (fstat(fd, &fresh) != 0 || fresh.st_size != old.st_size) return false;
    int descriptor = -1;
    if (OpenRegular(path, descriptor) != 0) return false;
    FileHandle other(descriptor);
    constexpr size_t kBlock = 1 << 16;
    auto a = std::make_unique<unsigned char[]>(kBlock);
    auto b = std::make_unique<unsigned char[]>(kBlock);
    for (off_t offset = 0;; offset += static_cast<off_t>(kBlock)) {
        const ssize_t na = ReadFully(fd, a.get(), kBlock, offset);
        const ssize_t nb = ReadFully(other.fd, b.get(), kBlock, offset);
        if (na < 0 || nb < 0 || na != nb) return false;
        if (na == 0) return true;
        if (std::memcmp(a.get(), b.get(), static_cast<size_t>(na)) != 0) return false;
    }
}

// --- the backup ----------------------------------------------------------------------

// Writes the bytes of `from` into the temporary; 0 or the errno.
int CopyInto(Temporary& copy, int from) {
    constexpr size_t kBlock = 1 << 16;
    auto block = std::make_unique<unsigned char[]>(kBlock);
    for (off_t offset = 0;;) {
        const ssize_t got = ReadFully(from, block.get(), kBlock, offset);
        if (got < 0) return errno;
        if (got == 0) return 0;
        for (ssize_t done = 0; done < got;) {
            if (const int fault = Fault("copy backup"); fault != 0) return fault;
            const ssize_t put = write(copy.fd, block.get() + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return put < 0 ? errno : EIO;
            done += put;
        }
        offset += got;
    }
}

// What now has the output's name, when it is no longer the ordinary file
// the run found: ENOENT when nothing has (removed meanwhile), KindOf's
// refusal for anything else; 0 for an ordinary file.
int OutputNow(const char* output) {
    struct stat now;
    if (lstat(output, &now) != 0) return errno;
    return KindOf(now);
}

// Makes the new backup, a file of its own with the old output's bytes,
// under a name of the output's pattern in g_inFlight.newBackup. The output
// is looked at again here, since it may have changed since the run found
// it: when it is gone there is nothing to keep (`gone` set, no failure),
// and anything but an ordinary file in its place is the output's failure,
// not the backup's.
Failure MakeNewBackup(const char* output, const struct stat& old, bool& gone) {
    gone = false;
    char* slot = g_inFlight.newBackup;
    // A hard link is the cheap backup, but only of a file with no other
    // name: a link to a file that is also, say, the user's mine.c would
    // change with every edit of mine.c. Such a file is copied.
    int error = EMLINK;
    if (old.st_nlink == 1) {
        error = MakeAtFreshName(output, slot, [output](const char* at) {
            if (const int fault = Fault("link backup"); fault != 0) return fault;
            return link(output, at) == 0 ? 0 : errno;
        });
    }
    if (error == 0) {
        // link() takes a symbolic link, a FIFO or a device itself: should
        // one have been put in the output's place, the backup would be it.
        // Two names exactly: the output's and ours.
        struct stat made;
        const int kind = lstat(slot, &made) == 0 ? KindOf(made) : errno;
        if (kind == 0 && made.st_nlink == 2) return {0, FailedFile::kNone};
        unlink(slot);
        Forget(slot);
        if (kind != 0) return {kind, FailedFile::kOutput};
        error = EMLINK;  // linked elsewhere meanwhile: copied below
    }
    if (error == ENOENT) {
        gone = true;
        return {0, FailedFile::kNone};
    }
    if (error != EPERM && error != EXDEV && error != EOPNOTSUPP && error != EMLINK &&
        error != ENOSYS)
        return {error, FailedFile::kBackup};

    // Links refused (another user's file, a file system without them, a
    // folder now in the output's place) or not wanted: a copy.
    if (const int now = OutputNow(output); now != 0) {
        gone = now == ENOENT;
        return {gone ? 0 : now, gone ? FailedFile::kNone : FailedFile::kOutput};
    }
    int fd = -1;
    if (const int refused = OpenRegular(output, fd); refused != 0) {
        gone = refused == ENOENT;
        return {gone ? 0 : refused, gone ? FailedFile::kNone : FailedFile::kOutput};
    }
    FileHandle from(fd);
    Temporary copy;
    error = CreateIn(output, old.st_mode & 07777, slot, copy);
    if (error == 0) error = CopyInto(copy, from.fd);
    if (error != 0) {
        Discard(copy);
        return {error, FailedFile::kBackup};
    }
    error = Finish(copy, output);
    return {error, error == 0 ? FailedFile::kNone : FailedFile::kBackup};
}

// How the new backup took the backup's name, for undoing it should the
// output fail.
struct PlacedBackup {
    bool swapped = false;   // the old backup lives under g_inFlight.newBackup
    bool added = false;     // there was none: the new one took a free name
    struct stat made = {};  // the new backup, as made
};

// Removes `name` if it is still the file `made`; 0, or why not.
int RemoveIfSame(const char* name, const struct stat& made) {
    if (const int differs = Differs(name, made); differs != 0) return differs;
    return unlink(name) == 0 ? 0 : errno;
}

// Puts the new backup (g_inFlight.newBackup) in place of `backup`, which
// was the ordinary file `oldBackup` when looked at (null: there was none).
Failure PlaceBackup(const char* backup, const struct stat* oldBackup, PlacedBackup& placed) {
    if (const int fault = Fault("place backup"); fault != 0) return {fault, FailedFile::kBackup};
    if (lstat(g_inFlight.newBackup, &placed.made) != 0) return {errno, FailedFile::kBackup};
    if (oldBackup != nullptr) {
        std::snprintf(g_inFlight.backup, kNameMax, "%s", backup);
        const int error = Swap(g_inFlight.newBackup, backup);
        if (error == 0) {
            g_inFlight.swapped = true;
            const int found = Differs(g_inFlight.newBackup, *oldBackup);
            if (found == 0) {
                placed.swapped = true;
                return {0, FailedFile::kNone};
            }
            // Put there since it was looked at: it goes back to its name.
            g_inFlight.swapped = false;
            if (Swap(g_inFlight.newBackup, backup) == 0) return {found, FailedFile::kBackup};
            // The folder refuses even that: the backup's name holds the
            // old output, and the name in flight another program's file,
            // which is never removed.
            Forget(g_inFlight.newBackup);
            return {found, FailedFile::kBackup, true};
        }
        if (!CannotSwap(error) && error != ENOENT) return {error, FailedFile::kBackup};
        if (error != ENOENT) {
            // No swap here: the old backup is replaced at once, unchecked.
            if (rename(g_inFlight.newBackup, backup) != 0) return {errno, FailedFile::kBackup};
            Forget(g_inFlight.newBackup);
            return {0, FailedFile::kNone};
        }
        // ENOENT: the old backup went meanwhile; the name is taken as a free one.
    }
    const int error = RenameNoReplace(g_inFlight.newBackup, backup);
    if (error != 0) return {error == EEXIST ? WhatTookTheName(backup) : error, FailedFile::kBackup};
    Forget(g_inFlight.newBackup);
    placed.added = true;
    return {0, FailedFile::kNone};
}

// Names the new output and puts it in place of `output`, which was the
// ordinary file `old` when looked at (null: there was none). On failure
// the temporary is still the caller's to discard.
Failure PlaceOutput(Temporary& temp, const char* output, const struct stat* old) {
    int error = Fault("place output");
    if (error == 0) error = Name(temp, output);
    if (error == 0) error = CloseNamed(temp);
    if (error != 0) return {error, FailedFile::kOutput};
    error = old != nullptr ? Swap(temp.name, output) : ENOENT;
    if (CannotSwap(error)) {
        // No swap here: the output is replaced at once, unchecked.
        if (rename(temp.name, output) != 0) return {errno, FailedFile::kOutput};
        Forget(temp.name);
        return {0, FailedFile::kNone};
    }
    if (error == ENOENT) {
        // No output, or none any more: the name is taken only if still free.
        error = RenameNoReplace(temp.name, output);
        if (error != 0)
            return {error == EEXIST ? WhatTookTheName(output) : error, FailedFile::kOutput};
        Forget(temp.name);
        return {0, FailedFile::kNone};
    }
    if (error != 0) return {error, FailedFile::kOutput};
    // The temporary's name now holds what had the output's.
    const int found = Differs(temp.name, *old);
    if (found == 0) {
        // The old output: its bytes are the backup's now.
        unlink(temp.name);
        Forget(temp.name);
        return {0, FailedFile::kNone};
    }
    if (Swap(temp.name, output) == 0) return {found, FailedFile::kOutput};
    // Not to be put back: the output's name holds the new output, and the
    // temporary's another program's file, which is never removed.
    Forget(temp.name);
    return {found, FailedFile::kOutput};
}

// Instances working in one folder place their outputs one at a time: each
// holds an advisory lock on the folder from its first look at the old
// output to its last rename, so that no other instance replaces that file,
// or removes a name of its, between two steps. A folder that cannot be
// locked is not written in (kCannotLock). While another holds the lock,
// buildWait is told and may give up (kGaveUp); closing the descriptor
// releases the lock.
class FolderLock {
  public:
    explicit FolderLock(const char* output)
        : fd_(open(FolderOf(output).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        constexpr useconds_t kRetryUs = 2000;  // between two tries while another holds it
        if (fd_ < 0) {
            error_ = errno == EACCES ? kCannotLock : errno;
            return;
        }
        bool waited = false;
        while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR) continue;
            if (errno != EWOULDBLOCK) {
                error_ = kCannotLock;
                break;
            }
            waited = true;
            if (buildWait == nullptr) {
                keepalive();
                usleep(kRetryUs);
            } else if (!buildWait(BuildWait::kWaiting)) {
                error_ = kGaveUp;
                break;
            }
        }
        if (waited && buildWait != nullptr) buildWait(BuildWait::kOver);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock() {
        if (fd_ >= 0) close(fd_);
    }
    // 0 when the lock is held, else why not.
    int error() const { return error_; }

  private:
    int fd_;
    int error_ = 0;
};

// Why the folder of `output` cannot take it, found out before anything is
// made there; 0 when it can. The folder must open, for the lock, and must
// let names be removed and renamed (an append-only folder lets files be
// made there and never removed).
int FolderRefusal(const char* output) {
    FileHandle dir(open(FolderOf(output).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd < 0) return errno == EACCES ? kCannotLock : errno;
#if defined(__linux__) && defined(FS_IOC_GETFLAGS)
    int flags = 0;
    // A file system without these flags answers ENOTTY: nothing to refuse.
    if (ioctl(dir.fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_APPEND_FL) != 0)
        return kAppendOnly;
#endif
    return 0;
}

void SyncFolder(const char* output) {
    FileHandle dir(open(FolderOf(output).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd >= 0) fsync(dir.fd);  // durability only; the renames have happened
}

}  // namespace

int KindOf(const struct stat& info) {
    if (S_ISREG(info.st_mode)) return 0;
    if (S_ISLNK(info.st_mode)) return kIsALink;
    return S_ISDIR(info.st_mode) ? EISDIR : kNotAFile;
}

int OpenRegular(const char* path, int& fd) {
    struct stat info;
    if (stat(path, &info) != 0) return errno;
    if (const int kind = KindOf(info); kind != 0) return kind;
    fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno == ENXIO ? kNotAFile : errno;  // ENXIO: a socket
    int error = fstat(fd, &info) != 0 ? errno : KindOf(info);
    if (error == 0) {
        const int flags = fcntl(fd, F_GETFL);
        if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) error = errno;
    }
    if (error != 0) {
        close(fd);
        fd = -1;
    }
    return error;
}

mode_t NewFileMode(const char* output) {
    struct stat old;
    if (lstat(output, &old) == 0 && S_ISREG(old.st_mode)) return old.st_mode & 07777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

int Create(const char* output, mode_t mode, Temporary& temp) {
    temp.name = g_inFlight.temp;
    Forget(temp.name);
    if (const int refusal = FolderRefusal(output); refusal != 0) return refusal;
    return CreateIn(output, mode, g_inFlight.temp, temp);
}

void Discard(Temporary& temp) {
    if (temp.fd >= 0) close(temp.fd);
    temp.fd = -1;
    if (temp.name != nullptr && temp.name[0] != '\0') {
        unlink(temp.name);
        Forget(temp.name);
    }
}

// --- placing -------------------------------------------------------------------------

Failure Place(Temporary& temp, const char* output) {
    // The sync is the long step: done before the lock is taken, so that
    // the output is looked at only once nothing slow is left before the
    // renames, and other instances need not wait for it. The temporary
    // gets its name only at the last step, so that a failure before it
    // leaves nothing to remove where the system has unnamed files.
    if (const int error = Sync(temp.fd); error != 0) {
        Discard(temp);
        return {error, FailedFile::kOutput};
    }
    const FolderLock lock(output);
    if (lock.error() != 0) {
        Discard(temp);
        return {lock.error(), FailedFile::kOutput};
    }
    RemoveStale(output);

    // The output as it is now: another instance may have replaced it since
    // the run began, and that file is the one to keep.
    struct stat current;
    const struct stat* old = nullptr;
    if (lstat(output, &current) == 0) {
        old = &current;
    } else if (errno != ENOENT) {
        const int error = errno;
        Discard(temp);
        return {error, FailedFile::kOutput};
    }
    if (old != nullptr) {
        int refusal = KindOf(*old);
        // A link is left as it is; one to a file that already holds the new
        // content needs nothing written.
        struct stat target;
        const bool same = refusal == 0 ? SameContent(output, *old, temp.fd)
                          : refusal == kIsALink
                              ? stat(output, &target) == 0 && S_ISREG(target.st_mode) &&
                                    SameContent(output, target, temp.fd)
                              : false;
        if (same) refusal = 0;
        if (same || refusal != 0) {
            Discard(temp);
            return {refusal, refusal == 0 ? FailedFile::kNone : FailedFile::kOutput};
        }
    }

    PlacedBackup placed;
    const std::string backup = std::string(output) + ".bak";
    if (old != nullptr) {
        struct stat oldBackup;
        const bool hadBackup = lstat(backup.c_str(), &oldBackup) == 0;
        // Only an ordinary file is replaced by the new backup.
        Failure failure = {hadBackup ? KindOf(oldBackup) : 0, FailedFile::kBackup};
        bool gone = false;
        if (failure.error == 0) failure = MakeNewBackup(output, *old, gone);
        if (failure.error == 0 && !gone)
            failure = PlaceBackup(backup.c_str(), hadBackup ? &oldBackup : nullptr, placed);
        if (failure.error != 0) {
            // What is in flight is the run's own new backup.
            if (g_inFlight.newBackup[0] != '\0') unlink(g_inFlight.newBackup);
            Forget(g_inFlight.newBackup);
            Discard(temp);
            return failure;
        }
    }

    Failure failure = PlaceOutput(temp, output, old);
    if (failure.error != 0) {
        // Back to the old backup: swapped back, or the added one removed.
        // Where the folder refuses, the backup's name keeps the old output;
        // the old backup, under the name in flight, is then the only copy
        // of itself and stays.
        if (placed.swapped) {
            if (Swap(g_inFlight.newBackup, backup.c_str()) == 0) {
                RemoveIfSame(g_inFlight.newBackup, placed.made);
            } else {
                failure.oldOutputInBackup = true;
            }
        } else if (placed.added && RemoveIfSame(backup.c_str(), placed.made) != 0) {
            failure.oldOutputInBackup = true;
        }
        g_inFlight.swapped = false;
        Forget(g_inFlight.newBackup);
        Discard(temp);
        return failure;
    }
    g_inFlight.swapped = false;
    if (g_inFlight.newBackup[0] != '\0') unlink(g_inFlight.newBackup);  // the old backup, checked
    Forget(g_inFlight.newBackup);
    SyncFolder(output);
    return {0, FailedFile::kNone};
}

int Explain(int error, const char* path) {
    if (error != ENOENT) return error;
    const std::string folder = FolderOf(path);
    struct stat info;
    // A removed folder has no links left; the current folder's path also
    // stops resolving (getcwd fails with ENOENT).
    if (stat(folder.c_str(), &info) == 0 && info.st_nlink == 0) return kFolderGone;
    char cwd[kNameMax];
    if (folder == "." && getcwd(cwd, sizeof cwd) == nullptr && errno == ENOENT) return kFolderGone;
    return error;
}

// --- stale names ---------------------------------------------------------------------

void RemoveStale(const char* output) {
    const std::string folder = FolderOf(output);
    const char* slash = std::strrchr(output, '/');
    const std::string prefix = std::string(slash != nullptr ? slash + 1 : output) + ".tmp";
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir) return;
    const time_t now = time(nullptr);
    while (const dirent* entry = readdir(dir.get())) {
        const char* name = entry->d_name;
        if (std::strlen(name) != prefix.size() + 6 ||
            std::strncmp(name, prefix.c_str(), prefix.size()) != 0)
            continue;
        bool pattern = true;
        for (const char* x = name + prefix.size(); *x != '\0'; ++x)
            if (!std::isalnum(static_cast<unsigned char>(*x))) pattern = false;
        struct stat info;
        if (!pattern || fstatat(dirfd(dir.get()), name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
            now - info.st_mtime > kStaleSeconds)
            unlinkat(dirfd(dir.get()), name, 0);
    }
}

}  // namespace outputfile
