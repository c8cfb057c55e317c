// Storing one output: its new content in a temporary file beside it, the
// old output kept as the backup, and the renames that put both in place,
// ordered so that at every moment a complete old output and a complete
// backup exist. Used by buildMenu only.
//
// The temporary has no name while it is written where the system allows it
// (Linux: O_TMPFILE, named through /proc/self/fd at the end); elsewhere, and
// for the moment between naming and placing, it is "<output>.tmpXXXXXX"
// (six letters or digits). Names in flight are removed by an exit handler,
// so exit() called anywhere during a run leaves none behind.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "buildmenu.h"

namespace outputfile {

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

// A temporary file being written. `name` is a slot of the exit handler's
// table: empty while the file has no name.
struct Temporary {
    int fd = -1;           // open for reading and writing; -1 when there is none
    char* name = nullptr;  // the file's name, or "" while it has none
};

// 0 for a regular file, EISDIR for a folder, kIsALink for a symbolic link
// (as lstat sees it), kNotAFile for any other kind.
int KindOf(const struct stat& info);

// Opens a regular file for reading without ever waiting on it: it is looked
// at before it is opened (a device is never opened), opened with O_NONBLOCK
// (a FIFO put in its place meanwhile cannot hold the open up), checked again
// on the descriptor and set back to blocking reads. Returns 0 with `fd` set,
// KindOf's refusal, or the errno.
int OpenRegular(const char* path, int& fd);

// What stopped the storing, and which file it belongs to; error 0: none.
struct Failure {
    int error;
    FailedFile file;
    // The folder refused to undo the backup's placing: "<output>.bak" holds
    // the old output (BuildStatus::kOldOutputInBackup).
    bool oldOutputInBackup = false;
};

// The permission bits a new `output` gets: the old file's where it is an
// ordinary file (a link is refused when placing), else what a plain create
// gives under the current umask.
mode_t NewFileMode(const char* output);

// Makes the temporary for `output` with permission bits `mode`. Returns 0
// or the errno; on failure there is no file.
int Create(const char* output, mode_t mode, Temporary& temp);

// Closes and removes the temporary; used after any failure.
void Discard(Temporary& temp);

// Syncs the written temporary, keeps the output as it is found then as
// "<output>.bak" when the content differs, and puts the new content in
// place of the output. Holds the folder's lock meanwhile (other instances
// in the folder place theirs before or after, never between two steps) and
// removes stale temporaries first. An output or backup that is a symbolic
// link is refused (kIsALink) and left as it is, unless the output's link
// names a file that already holds the new content: nothing is written
// then. The temporary is used up either way; on failure the old output and
// the old backup are as they were.
Failure Place(Temporary& temp, const char* output);

// The error to report for a failure on `path`: kFolderGone for ENOENT when
// the folder of `path` was removed while the run worked, else `error`.
int Explain(int error, const char* path);

// Removes the output's named temporaries that no run is writing: regular
// files of the pattern, owned by this user, not modified for kStaleSeconds.
// A running instance modifies its temporary at every write and places it
// within moments of the last one, so it never has one this old. (A new
// backup made as a hard link carries the old output's time, but lives
// under its temporary name only for the few system calls of placing it.)
constexpr long kStaleSeconds = 15 * 60;
void RemoveStale(const char* output);

}  // namespace outputfile
