// The template expander: turns one template file into one source file,
// writing the fields of ScrItem in place of the template's directives and
// telling buildProgress of every directive (the generation run draws a dot
// at every other one).
//
// A template is read in text mode (every CR dropped, the first 0x1A ends it)
// and the output is written with CR LF line ends. Only a regular file (or a
// link to one) is read as a template. The output never replaces an existing
// file until it has been written and closed without error; an existing file
// whose content changes is kept beside it as "<name>.bak", and the previous
// backup stays until the new one is complete. The expansion stops at the
// first write error.
#pragma once

// How text fields are written: as the body of a string literal of the
// output's language, or byte for byte (a line end still goes out as CR LF).
// The expander keeps one rule a language, in this order.
enum class Language { C, Pascal, Verbatim };

enum class BuildStatus {
    kWritten,           // the output holds the expansion
    kTemplateMissing,   // the template was refused, could not be opened or read; nothing written
    kOutputNotWritten,  // the output (or its backup) could not be stored; old files unchanged
    // The output could not be stored, and the folder refused to undo the
    // placing of its backup: "<output>.bak" holds the old output (which
    // also still has its own name), the backup before it is gone.
    kOldOutputInBackup,
};

// The file a failure belongs to, for the message that names it.
enum class FailedFile { kNone, kTemplate, kOutput, kBackup };

// The error of a template that is not a regular file (a device, a FIFO, a
// socket): below every errno, so that no system error is taken for it.
constexpr int kNotAFile = -1;
// An output or backup that is a symbolic link: never written through nor
// replaced, so that no run writes where a link leads or makes a backup of a
// link.
constexpr int kIsALink = -2;
// The folder of the files was removed while the run worked.
constexpr int kFolderGone = -3;
// Failures that Windows tells apart and no errno names, below every errno
// too: the file is open in another program that does not share it (a
// sharing or lock violation), and the file is marked read-only, which
// Windows keeps from being replaced.
constexpr int kInUse = -4;
constexpr int kReadOnlyFile = -5;
// The folder of the output cannot be locked against other instances (it
// cannot be opened, or its file system refuses locks): nothing is written
// there, since instances writing unlocked break each other's backups.
constexpr int kCannotLock = -6;
// The folder of the output is append-only: files can be made there but
// never removed or renamed, so no output could be put in place and every
// temporary would stay. Found out before anything is made there.
constexpr int kAppendOnly = -7;
// The user gave up waiting: for another program writing in the folder, or
// for a read of the template that did not return.
constexpr int kGaveUp = -8;
// The template changed (was cut short, grew or was written) while it was
// read: what was read is no one version of it, so nothing is written.
constexpr int kTemplateChanged = -9;
// Another ordinary file took the output's or the backup's name while the
// run placed it: it is put back, never replaced.
constexpr int kChanged = -10;

struct BuildOutcome {
    BuildStatus status;
    int error;        // errno of the failure, or one of the k... codes above; 0 when written
    FailedFile file;  // kNone when written
};

// What the expander tells buildProgress while it works.
enum class BuildProgress {
    kWorking,    // between two runs of copied bytes: a moment to stay responsive
    kDirective,  // a directive has been carried out: one progress step
    // A read of the template is waiting (a file on a hung mount): told a
    // frame at a time while it waits, and when a signal broke it off. A
    // stop request may have come, to be acted on now.
    kInterrupted,
};

// Expands `templateName` into `outputName` (both relative to the current
// directory). A missing template makes no progress step and touches no file.
BuildOutcome buildMenu(const char* templateName, const char* outputName, Language language);

// A short lower-case reason for a failed outcome ("not found", "disk full"),
// short enough that "<file>: <reason>" fits the pop-up's 30 characters for
// each file the run names; "written" for success.
const char* buildReason(const BuildOutcome& outcome);
// The length of the longest reason buildReason gives for a failure of each
// file, indexed by FailedFile (kNone: "written"), so that a caller can make
// room for it when it is built: an errno without a name of its own reads
// "error N", at most 16 characters.
constexpr unsigned kLongestReason[] = {7, 17, 18, 16};

// The expander's one tie to the screen: called for every directive after
// its effect (kDirective, the end directive and codes that write nothing
// included), before every run of copied bytes (kWorking), and every frame
// a read of the template waits (kInterrupted). The generation run sets it
// for the length of its expansions; null, nobody is told. The expander
// itself never draws, and waits only for its template's reads.
extern void (*buildProgress)(BuildProgress event);

// While an output waits for another program that is storing files in the
// same folder (another instance holding the folder's lock), it calls
// buildWait(kWaiting) between two tries; while a read of the template
// waits (a hung mount), it calls buildWait(kReading) a frame at a time.
// Each call may take a short while (it waits in the platform's time) and
// returns false to give up, which leaves the output unwritten (kGaveUp, of
// the output or of the template). kOver follows once the wait has ended
// either way. Null: the store sleeps between tries itself and a read waits
// as long as it takes. Set by the generation run for the length of its
// expansions.
enum class BuildWait { kWaiting, kReading, kOver };
extern bool (*buildWait)(BuildWait state);

// Test seam, null in the program: when set, it is called before each step
// of storing the output named below, and a non-zero result is taken as that
// step's errno, as if the system had refused it. Steps:
//   "link backup"   hard-linking the old output to the backup's temporary name
//   "copy backup"   each write of the copy made when the link is refused
//   "place backup"  moving the new backup over the old one
//   "place output"  moving the new output over the old one
//   "unnamed temporary"  a non-zero result makes the temporaries named ones
//                   from the start, as on systems without unnamed files
extern int (*buildFault)(const char* step);
