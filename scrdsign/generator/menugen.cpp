// MenuGenerator: the pop-up, one expansion per target (targets.h) with the
// progress dots between them, a message for each failure, the completion
// message (and, when a template was not found, the folder the run looked
// in), one key and the wipe.
#include "menugen.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <string>

#include "buildmenu.h"
#include "console.h"
#include "graphics.h"
#include "targets.h"
#include "toolkit.h"

// The run's only globals: the progress row's state (menugen.h).
int16_t dot = 1;
int16_t dotX = 230;

namespace {

// How long a message of the run shows before a key can close it. Keys
// typed while the run worked (the window may have looked frozen), the
// second press of a double Enter and a key held down were meant for nothing
// on the screen: only a key pressed anew once the message has been up this
// long closes it, so that every message is seen.
constexpr unsigned kReadMs = 300;

int WaitToRead() {
    return getch_fresh(kReadMs);
}

// Two lines of at most 30 characters: the file that failed with the
// reason, then what was not written.
void ReportFailure(const Target& target, const BuildOutcome& outcome) {
    char first[40], second[40];
    const char* culprit =
        outcome.file == FailedFile::kTemplate ? target.templateName : target.outputName;
    const char* suffix = outcome.file == FailedFile::kBackup ? ".bak" : "";
    std::snprintf(first, sizeof first, "%s%s: %s", culprit, suffix, buildReason(outcome));
    std::snprintf(second, sizeof second, "%s not written", target.outputName);
    // The time to read counts from the picture's showing, at the beep.
    ErrMsg(first, second, WaitToRead);
}

// The written targets' names joined by " & ", then " generated !"
// ("Menu.C & Menu.PAS generated !"); "No source generated !" when none was.
std::string CompletionMessage(const BuildOutcome (&outcomes)[kTargetCount]) {
    std::string names;
    for (size_t i = 0; i < kTargetCount; ++i) {
        if (outcomes[i].status != BuildStatus::kWritten) continue;
        if (!names.empty()) names += " & ";
        names += kTargets[i].shownName;
    }
    return names.empty() ? "No source generated !" : names + " generated !";
}

// True when a template was not found: the user is told where it was looked
// for, since a program started elsewhere than they think (a shortcut's
// folder, the system's own folder when theirs could not be entered) finds
// none.
bool TemplateNotFound(const BuildOutcome (&outcomes)[kTargetCount]) {
    for (const BuildOutcome& outcome : outcomes)
        if (outcome.file == FailedFile::kTemplate && outcome.error == ENOENT) return true;
    return false;
}

// The current folder in UTF-8, or "" when it cannot be named. (Through the
// system's calls: the C++ library's path type would add most of a
// megabyte to the Windows program.)
std::string CurrentFolder() {
#ifdef _WIN32
    const DWORD size = GetCurrentDirectoryW(0, nullptr);  // the NUL included
    if (size == 0) return "";
    std::wstring wide(size, L'\0');
    const DWORD n = GetCurrentDirectoryW(size, wide.data());
    if (n == 0 || n >= size) return "";
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(n), nullptr, 0,
                                          nullptr, nullptr);
    std::string folder(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(n), folder.data(), bytes, nullptr,
                        nullptr);
    return folder;
#else
    std::string folder(4096, '\0');
    while (getcwd(folder.data(), folder.size()) == nullptr) {
        if (errno != ERANGE) return "";
        folder.resize(folder.size() * 2);
    }
    folder.resize(folder.find('\0'));
    return folder;
#endif
}

// "in " and the current folder, within the completion line's 30
// characters: a longer folder keeps its end (its own name) after "...".
// Characters outside ASCII show as "?"; empty when the folder cannot be
// named.
std::string FolderLine() {
    constexpr size_t kLine = 30;
    const std::string folder = CurrentFolder();
    if (folder.empty()) return "";
    std::string shown;
    for (const char byte : folder) {
        const auto c = static_cast<unsigned char>(byte);
        if (c < 0x80)
            shown += c >= 0x20 ? byte : '?';
        else if ((c & 0xC0) != 0x80)  // the first byte of a character
            shown += '?';
    }
    const std::string in = "in ";
    if (in.size() + shown.size() > kLine)
        shown = "..." + shown.substr(shown.size() - (kLine - in.size() - 3));
    return in + shown;
}

}  // namespace

// A dot at every other directive, and the window kept alive while bytes
// are copied. A dot whose cell lies wholly off the screen (past x 639, or
// left of 0 once dotX has wrapped round) is not drawn, only counted: the
// 8 x 8 font's dot lies inside its cell and its shadow one pixel further,
// so the screen is the same, and the long tail of a template with many
// directives costs nothing. The colour is left as a drawn dot leaves it.
void ShowProgress(BuildProgress event) {
    if (event == BuildProgress::kWorking) {
        keepalive();
        return;
    }
    if (dot != 1) {
        dot = 1;
        return;
    }
    // A dot reaches textwidth(".") + 1 pixels right of dotX, its shadow
    // included; far less than a screen's width.
    if (dotX < kScreenWidth && dotX > -kScreenWidth && dotX + textwidth(".") + 1 >= 0) {
        Shadow(".", dotX, 230, 15);
    } else {
        setcolor(15);
    }
    dotX = static_cast<int16_t>(dotX + 8);
    dot = 0;
}

void MenuGenerator() {
    Win3D(170, 195, 285, 80, 8);
    Box3D(170, 195, 285, 80, 1);
    Box3D(172, 197, 281, 76, 0);
    Shadow("Generating Menu Soure code ", 200, 210, 15);

    BuildOutcome outcomes[kTargetCount];
    buildProgress = ShowProgress;
    for (size_t i = 0; i < kTargetCount; ++i)
        outcomes[i] =
            buildMenu(kTargets[i].templateName, kTargets[i].outputName, kTargets[i].language);
    buildProgress = nullptr;
    Shadow(" [ Done ]", dotX, 230, 15);

    for (size_t i = 0; i < kTargetCount; ++i)
        if (outcomes[i].status != BuildStatus::kWritten) ReportFailure(kTargets[i], outcomes[i]);
    Shadow(CompletionMessage(outcomes).c_str(), 200, 250, 15);
    if (TemplateNotFound(outcomes)) Shadow(FolderLine().c_str(), 200, 262, 15);

    WaitToRead();
    ClrbyLine();
}
