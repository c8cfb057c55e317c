// buildMenu: one template file into one output file, replacing the output
// only once the new content is safely on disk (outputfile.h says how).
//
// A template must be a regular file: a device never ends (/dev/zero), a
// FIFO with no writer blocks its opener, a folder has no bytes. It is
// opened with outputfile::OpenRegular, which never reads or waits on any of
// them. Any failure removes the temporary file and leaves the
// old output and its backup as they were.
#include "buildmenu.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "expander.h"
#include "outputfile.h"

namespace {

// True when the template still has the size and modification time it had
// when it was opened: a write or a truncation sets the time, to the
// clock's resolution (a change within the same tick as the last write
// before the open passes unseen where the file system keeps coarse times).
// The change time is not compared: a rename or removal of the template
// changes it and leaves the bytes being read as they were.
bool Unchanged(const struct stat& before, const struct stat& after) {
#if defined(_WIN32)
    return before.st_size == after.st_size && before.st_mtime == after.st_mtime;
#else
    return before.st_size == after.st_size && before.st_mtim.tv_sec == after.st_mtim.tv_sec &&
           before.st_mtim.tv_nsec == after.st_mtim.tv_nsec;
#endif
}

BuildOutcome Build(const char* templateName, const char* outputName, Language language) {
    int templateFd = -1;
    if (const int error = outputfile::OpenRegular(templateName, templateFd); error != 0)
        return {BuildStatus::kTemplateMissing, error, FailedFile::kTemplate};
    outputfile::FileHandle in(templateFd);
    struct stat opened;
    if (fstat(in.fd, &opened) != 0)
        return {BuildStatus::kTemplateMissing, errno, FailedFile::kTemplate};

    // Without a temporary file the expansion still runs, into nowhere, so
    // that the progress dots are those of the template.
    outputfile::Temporary temp;
    int error = outputfile::Create(outputName, outputfile::NewFileMode(outputName), temp);

    auto source = std::make_unique<expander::Source>();
    auto sink = std::make_unique<expander::Sink>();
    source->fd = in.fd;
    sink->fd = error == 0 ? temp.fd : -1;
    const expander::End end = expander::Expand(*source, *sink, language);
    if (end == expander::End::kReadError && source->error == kGaveUp) {
        // The read given up may never return, and a close or a look at the
        // template would wait on the same file system: its descriptor is
        // left open, one a template at most, till the program ends.
        in.fd = -1;
        outputfile::Discard(temp);
        return {BuildStatus::kTemplateMissing, kGaveUp, FailedFile::kTemplate};
    }
    struct stat read;
    const bool unchanged = fstat(in.fd, &read) == 0 && Unchanged(opened, read);
    in.Close();

    if (end == expander::End::kReadError || !unchanged) {
        outputfile::Discard(temp);
        return {BuildStatus::kTemplateMissing,
                end == expander::End::kReadError ? source->error : kTemplateChanged,
                FailedFile::kTemplate};
    }
    if (error == 0) error = sink->error;
    if (error != 0) {
        outputfile::Discard(temp);
        return {BuildStatus::kOutputNotWritten, error, FailedFile::kOutput};
    }
    const outputfile::Failure failure = outputfile::Place(temp, outputName);
    if (failure.error != 0)
        return {failure.oldOutputInBackup ? BuildStatus::kOldOutputInBackup
                                          : BuildStatus::kOutputNotWritten,
                failure.error, failure.file};
    return {BuildStatus::kWritten, 0, FailedFile::kNone};
}

}  // namespace

BuildOutcome buildMenu(const char* templateName, const char* outputName, Language language) {
    BuildOutcome outcome = Build(templateName, outputName, language);
    outcome.error = outputfile::Explain(
        outcome.error, outcome.file == FailedFile::kTemplate ? templateName : outputName);
    return outcome;
}

const char* buildReason(const BuildOutcome& outcome) {
    if (outcome.status == BuildStatus::kWritten) return "written";
    switch (outcome.error) {
        case kNotAFile:
            return "not a file";
        case kIsALink:
            return "is a link";
        case kFolderGone:
            // The longest names leave the template's and the backup's line
            // room for the short form only.
            return outcome.file == FailedFile::kOutput ? "the folder is gone" : "folder is gone";
        case ELOOP:
            return "a link loop";
        case kInUse:
            return "file in use";
        case kReadOnlyFile:
            return "read-only";
        // These come with the output (the first two) or the template; the
        // backup's longer name, should it ever carry them, takes the short
        // forms.
        case kCannotLock:
            return outcome.file == FailedFile::kBackup ? "can't lock" : "can't lock folder";
        case kAppendOnly:
            return outcome.file == FailedFile::kOutput ? "append-only folder" : "append-only";
        case kGaveUp:
            return "gave up waiting";
        case kTemplateChanged:
        case kChanged:
            return outcome.file == FailedFile::kBackup ? "changed" : "changed meanwhile";
        case EBUSY:
            // Linux's answer to a rename or removal of a mount point (a
            // file bind-mounted over the name).
            return "is a mount point";
        case ENOENT:
            return "not found";
        case EACCES:
        case EPERM:
            // The backup's name is one longer than the template's.
            return outcome.file == FailedFile::kBackup ? "no permission" : "permission denied";
        case EISDIR:
            return "is a folder";
        case ENOTDIR:
            return "folder not found";
        case EROFS:
            return "read-only disk";
        case ENOSPC:
#ifdef EDQUOT  // not in every C library (Windows has no quotas by errno)
        case EDQUOT:
#endif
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
