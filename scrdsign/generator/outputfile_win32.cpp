// Storing one output safely on Windows, with the promises of the POSIX
// file (outputfile.h). Sections:
//   names in flight   the table the exit handler empties, and fresh names
//   system calls      wide names (long ones as \\?\ names), and the calls
//                     that take them
//   temporaries       Create, Discard, the flush that keeps the window alive
//   the backup        linking or copying the old output
//   placing           Place: the folder's lock, the order of the steps and
//                     their undoing
//   stale names       RemoveStale, Explain
//
// Every name goes to the system as UTF-16 (the ...W calls), converted from
// the run's UTF-8 (or, failing that, the ANSI code page's) bytes, so a
// folder outside the ANSI code page can be named. The C library's file
// descriptors the expander writes to are made over the handles in binary
// mode, so a LF is never turned into CR LF.
//
// A temporary is opened with FILE_SHARE_DELETE and marked for deletion
// until it is placed: the system removes it when its handle closes, so a
// process that dies in mid-run leaves nothing, and the exit handler can
// delete it while it is still open. Windows cannot swap two names, so the
// order of Place, under the folder's lock, with O the output, B its backup,
// T the new content, N the new backup and X the old backup set aside, is:
//   1. T is written and flushed; an unchanged O ends the run here.
//   2. N is made: a hard link to O, or a copy of it where links are refused.
//   3. B, if any, is renamed to X, and X checked to be the file looked at
//      (anything else goes back to its name and is B's failure); then N is
//      renamed to B, which it takes only while nothing has that name.
//   4. T is renamed over O. If that fails, X goes back over B (or the
//      added B is removed).
//   5. X is removed.
// Each rename is atomic, so O and B are always complete files, and every
// failure, and every end of the program, leaves the old O and the old B.
// Unlike Linux's exchange, step 4 cannot say what it replaced: O is looked
// at again just before it, and a link put at O's name in the moment
// between that look and the rename is replaced by the new output (the file
// it leads to is not touched).
// rand_s, the C library's call of the system's random source.
#define _CRT_RAND_S
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console.h"
#include "outputfile.h"
#include "win32error.h"

int (*buildFault)(const char* step) = nullptr;

namespace win32error {

int ErrorOf(DWORD error) {
    switch (error) {
        case ERROR_SUCCESS:
            return 0;
        case ERROR_FILE_NOT_FOUND:
            return ENOENT;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
            return ENOTDIR;
        case ERROR_ACCESS_DENIED:
        case ERROR_PRIVILEGE_NOT_HELD:
            return EACCES;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_USER_MAPPED_FILE:
            return kInUse;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_WRITE_PROTECT:
            return EROFS;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_TOO_MANY_OPEN_FILES:
            return EMFILE;
        case ERROR_DIRECTORY:
            return EISDIR;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        default:
            return EIO;
    }
}

}  // namespace win32error

namespace outputfile {
namespace {

// --- names in flight -----------------------------------------------------------

constexpr size_t kNameMax = 4096;  // bytes of UTF-8, the NUL included

// Names that exist only while a run stores an output. Fixed buffers, so the
// exit handler needs no allocation; an empty name is a free slot.
struct InFlight {
    char temp[kNameMax];       // the new output under its temporary name
    char newBackup[kNameMax];  // the new backup before it is placed
    char oldBackup[kNameMax];  // the old backup set aside (X) until the output is placed
    char backup[kNameMax];     // "<output>.bak" while the old one is set aside
    HANDLE tempHandle;         // the open temporary, while it is being written; else null
    bool handlerSet;           // the exit handler is registered
};
InFlight g_inFlight;

int Fault(const char* step) {
    return buildFault != nullptr ? buildFault(step) : 0;
}

void Forget(char* name) {
    name[0] = '\0';
}

// --- system calls ---------------------------------------------------------------

// The UTF-16 form of the run's bytes: UTF-8 where they are that, else the
// ANSI code page's.
std::wstring Utf16(const char* name) {
    for (UINT page : {static_cast<UINT>(CP_UTF8), static_cast<UINT>(CP_ACP)}) {
        const DWORD flags = page == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
        const int n = MultiByteToWideChar(page, flags, name, -1, nullptr, 0);
        if (n <= 0) continue;
        std::wstring wide(static_cast<size_t>(n), L'\0');
        MultiByteToWideChar(page, flags, name, -1, wide.data(), n);
        wide.pop_back();  // the NUL
        return wide;
    }
    return std::wstring();
}

// A full path this long or longer goes to the system in its \\?\ form: the
// plain form is refused past MAX_PATH (a folder's already at MAX_PATH - 12,
// room for an 8.3 name) unless the system's long paths are switched on.
constexpr size_t kLongPath = MAX_PATH - 12;

// The full path of `name` as Windows resolves it against the current
// folder; empty when it cannot.
std::wstring FullPath(const std::wstring& name) {
    const DWORD size = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);  // NUL included
    if (size == 0) return std::wstring();
    std::wstring full(size, L'\0');
    const DWORD n = GetFullPathNameW(name.c_str(), size, full.data(), nullptr);
    full.resize(n < size ? n : 0);
    return full;
}

// The name Windows is given for the run's bytes: as it is while its full
// path is short, else the full path as a \\?\ name (\\?\UNC\ for a
// share), which the ...W calls take up to 32767 characters long.
std::wstring Wide(const char* name) {
    const std::wstring wide = Utf16(name);
    if (wide.rfind(L"\\\\?\\", 0) == 0) return wide;
    const std::wstring full = FullPath(wide);  // a short name may lie in a long folder
    if (full.size() < kLongPath) return wide;
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

using win32error::ErrorOf;

int LastError() {
    return ErrorOf(GetLastError());
}

// Sets or clears the mark that has the system delete an open file when its
// last handle closes; 0 or the error code.
int MarkForDeletion(HANDLE handle, bool remove) {
    FILE_DISPOSITION_INFO disposition = {};
    disposition.DeleteFile = remove ? TRUE : FALSE;
    return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition)
               ? 0
               : LastError();
}

bool Move(const char* from, const char* to, bool replace) {
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), flags) != 0;
}

void Remove(const char* name) {
    if (name[0] != '\0') DeleteFileW(Wide(name).c_str());
}

// Run by exit(): whatever a run had in flight goes, and an old backup set
// aside goes back to its name first. A temporary still open is marked for
// deletion again (a flush may be holding it), so the system removes it with
// the process if the name cannot go now.
void RemoveInFlight() {
    if (g_inFlight.oldBackup[0] != '\0') Move(g_inFlight.oldBackup, g_inFlight.backup, true);
    if (g_inFlight.tempHandle != nullptr) MarkForDeletion(g_inFlight.tempHandle, true);
    Remove(g_inFlight.newBackup);
    Remove(g_inFlight.temp);
}

// "<output>.tmp" and six letters or digits drawn from the system's random
// source (the C library's mkstemp draws the same names in every run).
bool FreshName(const char* output, char* name) {
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const int n = std::snprintf(name, kNameMax, "%s.tmpXXXXXX", output);
    if (n <= 0 || static_cast<size_t>(n) >= kNameMax) return false;
    char* x = name + n - 6;
    for (int i = 0; i < 6; ++i) {
        unsigned int value = 0;
        if (rand_s(&value) != 0) value = GetTickCount() * 2654435761u + static_cast<unsigned>(i);
        x[i] = kAlphabet[value % (sizeof kAlphabet - 1)];
    }
    return true;
}

// Gives `slot` a fresh name of the output's pattern by calling `makeAt`,
// which makes a file at a name or returns its error code (EEXIST: try
// another name).
template <typename MakeAt>
int MakeAtFreshName(const char* output, char* slot, MakeAt makeAt) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        char fresh[kNameMax];
        if (!FreshName(output, fresh)) return ENAMETOOLONG;
        std::memcpy(slot, fresh, kNameMax);  // before the file exists: exit() may come any time
        const int error = makeAt(fresh);
        if (error == 0) return 0;
        Forget(slot);
        if (error != EEXIST) return error;
    }
    return EEXIST;
}

// --- temporaries -----------------------------------------------------------------

void SetHandler() {
    if (g_inFlight.handlerSet) return;
    std::atexit(RemoveInFlight);
    g_inFlight.handlerSet = true;
}

// Makes a new file at a fresh name in `slot`, open for reading and
// writing, shared for deletion and marked for it; `handle` is set.
int CreateIn(const char* output, char* slot, HANDLE& handle) {
    SetHandler();
    handle = INVALID_HANDLE_VALUE;
    return MakeAtFreshName(output, slot, [&handle](const char* at) {
        handle = CreateFileW(Wide(at).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                             FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return LastError();
        if (const int error = MarkForDeletion(handle, true); error != 0) {
            CloseHandle(handle);
            handle = INVALID_HANDLE_VALUE;
            DeleteFileW(Wide(at).c_str());
            return error;
        }
        return 0;
    });
}

struct FlushJob {
    HANDLE file;
    DWORD error;  // set by the flush thread when it ends
};

DWORD WINAPI FlushThread(void* argument) {
    auto* job = static_cast<FlushJob*>(argument);
    job->error = FlushFileBuffers(job->file) ? ERROR_SUCCESS : GetLastError();
    return 0;
}

// Flushes a written file to the disk. One flush of a large file takes the
// disk a good part of a second and cannot be interrupted, so it runs on a
// thread of its own while this one keeps the window alive (a close request
// is acted on at once; the exit handler removes the file meanwhile).
int Flush(HANDLE file) {
    constexpr DWORD kKeepAliveMs = 10;  // between two turns of the window
    FlushJob job = {file, ERROR_SUCCESS};
    HANDLE thread = CreateThread(nullptr, 0, FlushThread, &job, 0, nullptr);
    if (thread == nullptr) return FlushFileBuffers(file) ? 0 : LastError();
    while (WaitForSingleObject(thread, kKeepAliveMs) == WAIT_TIMEOUT) keepalive();
    CloseHandle(thread);
    return ErrorOf(job.error);
}

// Flushes and closes a written temporary and clears its deletion mark, so
// that it outlives its handle under its name; 0 or the error code, and on
// failure the temporary is gone.
int Finish(Temporary& temp) {
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(temp.fd));
    int error = Flush(handle);
    if (error == 0) error = MarkForDeletion(handle, false);
    g_inFlight.tempHandle = nullptr;
    const int closed = _close(temp.fd) == 0 ? 0 : errno;
    temp.fd = -1;
    if (error == 0) error = closed;
    if (error != 0) Discard(temp);
    return error;
}

// Reads up to `count` bytes at the file's position; the count read, or -1.
long long ReadSome(HANDLE file, unsigned char* buffer, DWORD count) {
    DWORD got = 0;
    if (!ReadFile(file, buffer, count, &got, nullptr)) return -1;
    return got;
}

// True when the file at `path` holds exactly the bytes of the temporary.
// Any doubt (an unreadable old file) counts as different, so that a backup
// is kept.
bool SameContent(const char* path, int fd) {
    HANDLE mine = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    HANDLE other = CreateFileW(Wide(path).c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (other == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size, old, start = {};
    if (!GetFileSizeEx(mine, &size) || !GetFileSizeEx(other, &old) ||
        size.QuadPart != old.QuadPart || !SetFilePointerEx(mine, start, nullptr, FILE_BEGIN)) {
        CloseHandle(other);
        return false;
    }
    constexpr DWORD kBlock = 1 << 16;
    static unsigned char a[kBlock], b[kBlock];
    bool same = true;
    for (;;) {
        const long long na = ReadSome(mine, a, kBlock);
        const long long nb = ReadSome(other, b, kBlock);
        if (na < 0 || nb < 0 || na != nb) same = false;
        if (!same || na == 0) break;
        if (std::memcmp(a, b, static_cast<size_t>(na)) != 0) same = false;
    }
    CloseHandle(other);
    return same;
}

// --- the backup ----------------------------------------------------------------------

// Writes a copy of `output` into `copy`; 0 or the error code.
int CopyInto(HANDLE copy, const char* output) {
    HANDLE from = CreateFileW(Wide(output).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (from == INVALID_HANDLE_VALUE) return LastError();
    constexpr DWORD kBlock = 1 << 16;
    static unsigned char block[kBlock];
    int error = 0;
    for (;;) {
        const long long got = ReadSome(from, block, kBlock);
        if (got < 0) error = LastError();
        if (got <= 0) break;
        if ((error = Fault("copy backup")) != 0) break;
        DWORD put = 0;
        if (!WriteFile(copy, block, static_cast<DWORD>(got), &put, nullptr) || put != got) {
            error = put != got && GetLastError() == ERROR_SUCCESS ? EIO : LastError();
            break;
        }
        keepalive();
    }
    CloseHandle(from);
    return error;
}

// True for the refusals of a hard link that a copy gets around: a file
// system without links (FAT), another volume, too many links.
bool LinkRefused(int error, DWORD system) {
    return error == EPERM || error == EXDEV || error == EMLINK || system == ERROR_NOT_SUPPORTED ||
           system == ERROR_INVALID_FUNCTION || system == ERROR_NOT_SAME_DEVICE ||
           system == ERROR_TOO_MANY_LINKS || system == ERROR_ACCESS_DENIED;
}

// Makes the new backup, a complete copy of the old output, under a name of
// the output's pattern in g_inFlight.newBackup; 0 or the error code.
int MakeNewBackup(const char* output) {
    char* slot = g_inFlight.newBackup;
    DWORD system = ERROR_SUCCESS;
    int error = MakeAtFreshName(output, slot, [output, &system](const char* at) {
        if (const int fault = Fault("link backup"); fault != 0) return fault;
        if (CreateHardLinkW(Wide(at).c_str(), Wide(output).c_str(), nullptr)) return 0;
        system = GetLastError();
        return ErrorOf(system);
    });
    if (error == 0 || !LinkRefused(error, system)) return error;

    HANDLE copy = INVALID_HANDLE_VALUE;
    if ((error = CreateIn(output, slot, copy)) != 0) return error;
    error = CopyInto(copy, output);
    if (error == 0) error = Flush(copy);
    if (error == 0) error = MarkForDeletion(copy, false);
    CloseHandle(copy);  // still marked after a failure: the copy goes with its handle
    if (error != 0) {
        Remove(slot);
        Forget(slot);
    }
    return error;
}

int KindAt(const char* name);  // below, with the other looks at a name

// A file's identity: its volume's serial number and its index there; all
// zero when it cannot be had. A link or junction is looked at itself.
struct FileId {
    DWORD volume = 0, high = 0, low = 0;
    bool known() const { return volume != 0 || high != 0 || low != 0; }
    bool operator==(const FileId& other) const {
        return volume == other.volume && high == other.high && low == other.low;
    }
};
FileId IdOf(const char* name) {
    FileId id;
    HANDLE file = CreateFileW(
        Wide(name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return id;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(file, &info))
        id = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    CloseHandle(file);
    return id;
}

// Puts the new backup in place of `backup`, the old one (if any) set aside
// in g_inFlight.oldBackup. What is set aside must be the ordinary file
// `seen` the run looked at: anything put there since (a folder, a link) is
// moved back to its name and named as the backup's failure, never removed.
// A name that was free is taken only while free. Sets `added` when there
// was none.
int PlaceBackup(const char* output, const char* backup, bool hadBackup, const FileId& seen,
                bool& added) {
    if (const int fault = Fault("place backup"); fault != 0) return fault;
    added = !hadBackup;
    if (hadBackup) {
        std::snprintf(g_inFlight.backup, kNameMax, "%s", backup);
        const int error = MakeAtFreshName(output, g_inFlight.oldBackup, [backup](const char* at) {
            return Move(backup, at, false) ? 0 : LastError();
        });
        if (error != 0) return error;
        int found = KindAt(g_inFlight.oldBackup);
        if (found == 0 && seen.known() && !(IdOf(g_inFlight.oldBackup) == seen)) found = kChanged;
        if (found != 0) {
            Move(g_inFlight.oldBackup, backup, false);  // should that fail, it stays where it is
            Forget(g_inFlight.oldBackup);
            return found;
        }
    }
    if (!Move(g_inFlight.newBackup, backup, false)) {
        int error = LastError();
        if (hadBackup) {
            Move(g_inFlight.oldBackup, backup, true);
        } else if (error == EEXIST) {
            // Taken since it was looked at: what took it is named.
            error = KindAt(backup);
            if (error == 0 || error == kReadOnlyFile) error = kChanged;
        }
        Forget(g_inFlight.oldBackup);
        return error;
    }
    Forget(g_inFlight.newBackup);
    return 0;
}

// 0 when the old output can be renamed over: not held open by a program
// that shares no deletion (an editor's lock). Asked before anything is
// made, since a hard link to a file in use could not be removed again. (A
// read-only file, which Windows will not replace and its user marked so to
// keep it, is refused before this.)
int Replaceable(const char* output) {
    const std::wstring name = Wide(output);
    HANDLE probe =
        CreateFileW(name.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (probe == INVALID_HANDLE_VALUE) return LastError();
    CloseHandle(probe);
    return 0;
}

// What is at `name`, as the files of a run are judged: 0 for an ordinary
// file, ENOENT for nothing, EISDIR for a folder, kIsALink for a symbolic
// link or junction (never written through nor replaced, as on Linux),
// kReadOnlyFile for a file marked read-only, else the error code.
int KindAt(const char* name) {
    const DWORD attributes = GetFileAttributesW(Wide(name).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return LastError();
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return kIsALink;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EISDIR;
    if (attributes & FILE_ATTRIBUTE_READONLY) return kReadOnlyFile;
    return 0;
}

// The folder of `path`, in full, as Windows names it (a \\?\ name when
// long).
std::wstring FullFolderOf(const char* path) {
    const std::wstring full = FullPath(Wide(path));
    const size_t slash = full.find_last_of(L"\\/");
    return slash == std::wstring::npos ? full : full.substr(0, slash);
}

// Instances working in one folder place their outputs one at a time: each
// holds a mutex named after the folder from its first look at the old
// output to its last rename, so that no other instance replaces that file,
// or removes a name of its, between two steps. Windows releases the mutex
// of an instance that ends while holding it (the next one is told it was
// abandoned, and goes on). Waiting keeps the window alive.
class FolderLock {
  public:
    explicit FolderLock(const char* output) {
        // A mutex's name holds no backslash after its namespace; case does
        // not tell folders apart.
        std::wstring folder = FullFolderOf(output);
        for (wchar_t& c : folder) c = c == L'\\' ? L'/' : static_cast<wchar_t>(towlower(c));
        std::wstring name = L"Local\\Zentrello " + folder;
        if (name.size() >= MAX_PATH) name.resize(MAX_PATH - 1);
        mutex_ = CreateMutexW(nullptr, FALSE, name.c_str());
        constexpr DWORD kRetryMs = 2;  // between two turns of the window while another holds it
        while (mutex_ != nullptr && WaitForSingleObject(mutex_, kRetryMs) == WAIT_TIMEOUT)
            keepalive();
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock() {
        if (mutex_ == nullptr) return;
        ReleaseMutex(mutex_);
        CloseHandle(mutex_);
    }

  private:
    HANDLE mutex_ = nullptr;
};

}  // namespace

int KindOf(const struct stat& info) {
    if (S_ISREG(info.st_mode)) return 0;
    return S_ISDIR(info.st_mode) ? EISDIR : kNotAFile;
}

mode_t NewFileMode(const char*) {
    return 0666;  // Windows keeps no mode; a read-only output is refused when placing
}

int OpenRegular(const char* path, int& fd) {
    const std::wstring name = Wide(path);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return LastError();
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EISDIR;
    HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return LastError();
    // A device (CON, NUL, COM1) or a pipe never ends or blocks: only a disk
    // file is read.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        return kNotAFile;
    }
    fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return EMFILE;
    }
    return 0;
}

int Create(const char* output, mode_t, Temporary& temp) {
    temp.name = g_inFlight.temp;
    Forget(temp.name);
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (const int error = CreateIn(output, temp.name, handle); error != 0) return error;
    temp.fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
    if (temp.fd < 0) {
        CloseHandle(handle);  // marked: the file goes with it
        Forget(temp.name);
        return EMFILE;
    }
    g_inFlight.tempHandle = handle;
    return 0;
}

void Discard(Temporary& temp) {
    if (temp.fd >= 0) {
        _close(temp.fd);  // still marked for deletion: the file goes with the handle
        g_inFlight.tempHandle = nullptr;
    }
    temp.fd = -1;
    if (temp.name != nullptr && temp.name[0] != '\0') {
        Remove(temp.name);  // placed-ready temporaries are no longer marked
        Forget(temp.name);
    }
}

// --- placing -------------------------------------------------------------------------

// 0 when the output's name still holds what the run found: the ordinary
// file `seen` when `old`, else nothing; else what it holds now (KindAt's
// refusal, or kChanged for another file).
int OutputNow(const char* output, bool old, const FileId& seen) {
    const int kind = KindAt(output);
    if (!old) return kind == ENOENT ? 0 : kind != 0 ? kind : kChanged;
    if (kind != 0) return kind == ENOENT ? kChanged : kind;
    return !seen.known() || IdOf(output) == seen ? 0 : kChanged;
}

Failure Place(Temporary& temp, const char* output) {
    const FolderLock lock(output);
    RemoveStale(output);

    // The output as it is now: another instance may have replaced it since
    // the run began, and that file is the one to keep.
    int kind = KindAt(output);
    const bool old = kind != ENOENT;
    const FileId seenOutput = old ? IdOf(output) : FileId{};
    if (kind == ENOTDIR) kind = ENOENT;  // the folder itself: Explain tells
    if (old) {
        if (kind == 0 || kind == kReadOnlyFile) {
            if (SameContent(output, temp.fd)) {
                Discard(temp);
                return {0, FailedFile::kNone};
            }
        }
        const int error = kind != 0 ? kind : Replaceable(output);
        if (error != 0) {
            Discard(temp);
            return {error, FailedFile::kOutput};
        }
    }
    if (const int error = Finish(temp); error != 0) return {error, FailedFile::kOutput};

    bool added = false;
    const std::string backup = std::string(output) + ".bak";
    if (old) {
        const int backupKind = KindAt(backup.c_str());
        const bool hadBackup = backupKind != ENOENT;
        const FileId seen = hadBackup ? IdOf(backup.c_str()) : FileId{};
        int error = hadBackup ? backupKind : 0;
        if (error == 0) error = MakeNewBackup(output);
        if (error == 0) error = PlaceBackup(output, backup.c_str(), hadBackup, seen, added);
        if (error != 0) {
            Remove(g_inFlight.newBackup);
            Forget(g_inFlight.newBackup);
            Discard(temp);
            return {error, FailedFile::kBackup};
        }
    }

    int error = Fault("place output");
    // The rename cannot say what it replaces: the output is looked at once
    // more, just before, and only the file the run found is replaced.
    if (error == 0) error = OutputNow(output, old, seenOutput);
    if (error == 0 && !Move(temp.name, output, old)) error = LastError();
    if (error == EEXIST) error = OutputNow(output, false, seenOutput);
    if (error == 0) {
        Forget(temp.name);
    } else {
        // Back to the old backup: put back over the new one, or the added
        // one removed.
        if (g_inFlight.oldBackup[0] != '\0') Move(g_inFlight.oldBackup, backup.c_str(), true);
        Forget(g_inFlight.oldBackup);
        if (added) DeleteFileW(Wide(backup.c_str()).c_str());
        Discard(temp);
        return {error, FailedFile::kOutput};
    }
    Remove(g_inFlight.oldBackup);
    Forget(g_inFlight.oldBackup);
    return {0, FailedFile::kNone};
}

// --- stale names ---------------------------------------------------------------------

int Explain(int error, const char* path) {
    if (error != ENOENT && error != ENOTDIR) return error;
    // A removed folder: the current one no longer resolves, or the folder
    // named in the path is not there.
    const std::wstring folder = FullFolderOf(path);
    const DWORD attributes =
        folder.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(folder.c_str());
    return attributes == INVALID_FILE_ATTRIBUTES ? kFolderGone : error;
}

void RemoveStale(const char* output) {
    const std::wstring pattern = Wide(output) + L".tmp??????";
    const size_t slash = pattern.find_last_of(L"/\\");
    const std::wstring folder = slash == std::wstring::npos ? L"" : pattern.substr(0, slash + 1);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    auto ticks = [](const FILETIME& time) {  // 100 ns since 1601
        return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    do {
        const std::wstring name = found.cFileName;
        bool pattern_ok = name.size() >= 6;
        for (size_t i = name.size() - 6; pattern_ok && i < name.size(); ++i)
            pattern_ok = iswalnum(name[i]) && name[i] < 128;
        if (!pattern_ok || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        const uint64_t age = ticks(now) - ticks(found.ftLastWriteTime);
        // Windows has no file owner to compare; a file of another user that
        // this one may not delete stays.
        if (age > static_cast<uint64_t>(kStaleSeconds) * 10000000u)
            DeleteFileW((folder + name).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

}  // namespace outputfile
