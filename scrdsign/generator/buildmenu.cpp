// buildMenu: one template file into one output file, replacing the output
// only once the new content is safely on disk.
//
// The new content goes to a temporary file beside the output (same folder,
// so the final rename is atomic). Only after it has been written, synced and
// closed without error is the old file, when it differs, linked to
// "<name>.bak" and the temporary renamed over it. Any failure removes the
// temporary file and leaves the old output as it was.
#include "buildmenu.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "expander.h"

namespace {

// Closes a descriptor on scope exit; -1 holds nothing.
struct FileHandle {
    int fd = -1;
    explicit FileHandle(int descriptor) : fd(descriptor) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() {
        if (fd >= 0) close(fd);
    }
    // Closes now and reports the close's own error (0 when none).
    int Close() {
        const int result = close(fd) == 0 ? 0 : errno;
        fd = -1;
        return result;
    }
};

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The mode a newly created output gets: the old file's, or what a plain
// create would give under the current umask.
mode_t NewFileMode(const struct stat* old) {
    if (old != nullptr) return old->st_mode & 07777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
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
    FileHandle other(open(path, O_RDONLY | O_CLOEXEC));
    if (other.fd < 0) return false;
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

// Makes "<output>.bak" a copy of the current output (one level: an older
// backup is replaced). Returns 0 or the errno that stopped it; the output
// itself is never touched here.
int KeepBackup(const std::string& output) {
    const std::string backup = output + ".bak";
    if (unlink(backup.c_str()) != 0 && errno != ENOENT) return errno;
    if (link(output.c_str(), backup.c_str()) == 0) return 0;
    if (errno != EPERM && errno != EXDEV && errno != EOPNOTSUPP && errno != EMLINK) return errno;

    // A file system without hard links: copy the bytes instead.
    FileHandle from(open(output.c_str(), O_RDONLY | O_CLOEXEC));
    if (from.fd < 0) return errno;
    FileHandle to(open(backup.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (to.fd < 0) return errno;
    auto block = std::make_unique<unsigned char[]>(1 << 16);
    for (off_t offset = 0;;) {
        const ssize_t got = ReadFully(from.fd, block.get(), 1 << 16, offset);
        if (got < 0) return errno;
        if (got == 0) break;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = write(to.fd, block.get() + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return put < 0 ? errno : EIO;
            done += put;
        }
        offset += got;
    }
    return to.Close();
}

void SyncFolder(const std::string& folder) {
    FileHandle dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd >= 0) fsync(dir.fd);  // durability only; the rename has happened
}

// Puts the written and closed temporary file in place of the output.
// Returns 0 or the errno of the step that failed; on failure the output is
// unchanged and the temporary file is left for the caller to remove.
int Replace(const std::string& temp, const char* output, bool oldExists, const struct stat& old) {
    if (oldExists) {
        if (S_ISDIR(old.st_mode)) return EISDIR;
        FileHandle fresh(open(temp.c_str(), O_RDONLY | O_CLOEXEC));
        if (fresh.fd < 0) return errno;
        if (SameContent(output, old, fresh.fd)) {
            unlink(temp.c_str());
            return 0;
        }
        if (const int error = KeepBackup(output); error != 0) return error;
    }
    if (rename(temp.c_str(), output) != 0) return errno;
    SyncFolder(FolderOf(output));
    return 0;
}

}  // namespace

BuildOutcome buildMenu(const char* templateName, const char* outputName, Language language) {
    FileHandle in(open(templateName, O_RDONLY | O_CLOEXEC));
    if (in.fd < 0) return {BuildStatus::kTemplateMissing, errno};
    struct stat templateInfo;
    if (fstat(in.fd, &templateInfo) != 0) return {BuildStatus::kTemplateMissing, errno};
    if (S_ISDIR(templateInfo.st_mode)) return {BuildStatus::kTemplateMissing, EISDIR};

    struct stat old;
    const bool oldExists = stat(outputName, &old) == 0;

    // Without a temporary file the expansion still runs, into nowhere, so
    // that the progress dots are those of the template.
    std::string temp = std::string(outputName) + ".tmpXXXXXX";
    FileHandle out(mkstemp(temp.data()));
    const bool tempMade = out.fd >= 0;
    int error = tempMade ? 0 : errno;
    if (tempMade && fchmod(out.fd, NewFileMode(oldExists ? &old : nullptr)) != 0) error = errno;

    auto source = std::make_unique<expander::Source>();
    auto sink = std::make_unique<expander::Sink>();
    source->fd = in.fd;
    sink->fd = error == 0 ? out.fd : -1;
    const expander::End end = expander::Expand(*source, *sink, language);
    in.Close();

    if (end == expander::End::kReadError) {
        if (tempMade) unlink(temp.c_str());
        return {BuildStatus::kTemplateMissing, source->error};
    }
    if (error == 0) error = sink->error;
    if (error == 0 && fsync(out.fd) != 0) error = errno;
    if (tempMade) {
        const int closeError = out.Close();
        if (error == 0) error = closeError;
    }
    if (error == 0) error = Replace(temp, outputName, oldExists, old);
    if (error != 0) {
        if (tempMade) unlink(temp.c_str());
        return {BuildStatus::kOutputNotWritten, error};
    }
    return {BuildStatus::kWritten, 0};
}

const char* BuildReason(const BuildOutcome& outcome) {
    if (outcome.status == BuildStatus::kWritten) return "written";
    switch (outcome.error) {
        case ENOENT:
            return "not found";
        case EACCES:
        case EPERM:
            return "permission denied";
        case EISDIR:
            return "is a folder";
        case ENOTDIR:
            return "folder not found";
        case EROFS:
            return "read-only disk";
        case ENOSPC:
        case EDQUOT:
            return "disk full";
        case EFBIG:
            return "file too large";
        case EIO:
            return "I/O error";
        case ENAMETOOLONG:
            return "name too long";
        case EMFILE:
        case ENFILE:
            return "too many files";
        default:
            break;
    }
    static char text[18];
    std::snprintf(text, sizeof text, "error %d", outcome.error);
    return text;
}
