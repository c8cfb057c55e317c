// MenuGenerator: the pop-up, one expansion per target (targets.h) with the
// progress dots between them, a message for each failure, the completion
// message (completion.h) and, when a template was not found, the folder
// the run looked in; one key and the wipe.
#include "menugen.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "buildmenu.h"
#include "completion.h"
#include "console.h"
#include "expander.h"
#include "graphics.h"
#include "targets.h"
#include "toolkit.h"
#include "words.h"

// The run's only globals: the progress row's state (menugen.h).
int16_t dot = 1;
int16_t dotX = 230;
#ifdef __EMSCRIPTEN__
bool namesFolder = false;
bool offersDownloads = true;
#else
bool namesFolder = true;
bool offersDownloads = false;
#endif

namespace {

// How long a message of the run shows before a key can close it. Keys
// typed while the run worked (the window may have looked frozen), the
// second press of a double Enter and a key held down were meant for nothing
// on the screen: only a key pressed anew once the message has been up this
// long closes it, so that every message is seen.
constexpr unsigned kReadMs = 300;

bool g_waitShown = false;  // the waiting lines are on the pop-up

// How far the run is, for the words: the templates' bytes together, and the
// blocks of expander::kReadBlock bytes the expansions have read (the expander tells of
// each block once it is used). Set when the run starts.
uint64_t g_templateBytes = 0;
uint64_t g_blocksRead = 0;

int WaitToRead() {
    return getch_fresh(kReadMs);
}

// Every message the run can show fits its pop-up, checked for the table
// when the program is built: a table that cannot fit is refused here.
constexpr bool EveryFailureFits() {
    constexpr unsigned room = kErrMsgColumns;
    const unsigned notWritten = completion::Length(" not written");
    for (const Target& t : kTargets) {
        const unsigned name = completion::Length(t.templateName);
        const unsigned output = completion::Length(t.outputName);
        if (name + 2 + kLongestReason[static_cast<int>(FailedFile::kTemplate)] > room ||
            output + 2 + kLongestReason[static_cast<int>(FailedFile::kOutput)] > room ||
            output + 6 + kLongestReason[static_cast<int>(FailedFile::kBackup)] > room ||
            output + notWritten > room)
            return false;
    }
    return true;
}
static_assert(EveryFailureFits(),
              "a template or output name of the targets' table is too long for the error "
              "pop-up's line of 30 characters");

// The completion message of every set of written targets fits. A table of
// 16 rows never does (its words take 72 columns and more, the two lines
// hold 62), so only smaller ones are tried, each subset in turn.
constexpr size_t kMostTargets = 15;
constexpr bool EveryCompletionFits() {
    if (kTargetCount > kMostTargets) return false;
    for (unsigned written = 0; written < (1u << kTargetCount); ++written) {
        const char* names[kTargetCount] = {};
        size_t count = 0;
        for (size_t i = 0; i < kTargetCount; ++i)
            if ((written >> i & 1u) != 0) names[count++] = kTargets[i].shownName;
        if (!completion::Fits(completion::Place(names, count, nullptr))) return false;
    }
    return true;
}
static_assert(EveryCompletionFits(),
              "the completion message of the targets' table would leave its pop-up: "
              "fewer rows or shorter shown names");

void ReportFailure(const Target& target, const BuildOutcome& outcome) {
    const FailureText text = FailureLines(target, outcome);
    // The time to read counts from the picture's showing, at the beep.
    ErrMsg(text.first, text.second, WaitToRead);
}

// The names of the written targets, in the order of the run.
std::vector<const char*> WrittenNames(const BuildOutcome (&outcomes)[kTargetCount]) {
    std::vector<const char*> names;
    for (size_t i = 0; i < kTargetCount; ++i)
        if (outcomes[i].status == BuildStatus::kWritten) names.push_back(kTargets[i].shownName);
    return names;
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

// The pop-up and its shadow, where the focus is while the run shows.
void SayPopupArea() {
    words_area(170, 195, 465, 285);
}

// The templates' size in bytes; one that cannot be read counts nothing.
uint64_t TemplateBytes() {
    uint64_t bytes = 0;
    for (const Target& target : kTargets) {
        struct stat info;
        if (stat(target.templateName, &info) == 0 && S_ISREG(info.st_mode))
            bytes += static_cast<uint64_t>(info.st_size);
    }
    return bytes;
}

// The share of the templates read, in percent: 99 at most until the run is
// over, since the last block is told before its end is written.
void SayShare() {
    if (g_templateBytes == 0) return;
    const uint64_t read = g_blocksRead * expander::kReadBlock;
    const uint64_t share = read >= g_templateBytes ? 99 : read * 100 / g_templateBytes;
    words_progress(static_cast<int>(share < 99 ? share : 99), 100);
}

// What the completion adds: the key the run waits for, and what follows it.
const char* AfterTheKey() {
    return offersDownloads ? "Press any key to end the run; the downloads follow"
                           : "Press any key to end the run";
}

}  // namespace

FailureText FailureLines(const Target& target, const BuildOutcome& outcome) {
    FailureText text;
    const char* culprit =
        outcome.file == FailedFile::kTemplate ? target.templateName : target.outputName;
    const char* suffix = outcome.file == FailedFile::kBackup ? ".bak" : "";
    std::snprintf(text.first, sizeof text.first, "%s%s: %s", culprit, suffix, buildReason(outcome));
    std::snprintf(text.second, sizeof text.second, "%s not written", target.outputName);
    return text;
}

// A dot at every other directive, and the window kept alive while bytes
// are copied. A dot whose cell lies wholly off the screen (past x 639, or
// left of 0 once dotX has wrapped round) is not drawn, only counted: the
// 8 x 8 font's dot lies inside its cell and its shadow one pixel further,
// so the screen is the same, and the long tail of a template with many
// directives costs nothing. The colour is left as a drawn dot leaves it.
void ShowProgress(BuildProgress event) {
    if (event == BuildProgress::kWorking) {
        ++g_blocksRead;
        SayShare();
        keepalive();
        return;
    }
    if (event == BuildProgress::kInterrupted) {
        // A key test takes in the window's events at once, unpaced, so a
        // stop signal or close request that came while the read waits ends
        // the run here. The key, if any, is left waiting.
        kbhit();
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

namespace {

// The pop-up's two lines below the dots that say why the run waits, while
// it waits: the completion message's row and the one under it, put back
// to the panel's grey when the wait ends.
constexpr int kWaitTop = 250;
constexpr int kWaitHintTop = 262;
constexpr unsigned kWaitStepMs = 10;  // between two tries for the folder
constexpr int kEscape = 27;

bool WaitForOtherProgram(BuildWait state) {
    if (state == BuildWait::kOver) {
        setfillstyle(SOLID_FILL, 8);
        bar(174, kWaitTop, 451, kWaitHintTop + 9);
        g_waitShown = false;
        return true;
    }
    if (!g_waitShown) {
        Shadow("Another program is writing here", 200, kWaitTop, 15);
        Shadow("Esc gives up", 200, kWaitHintTop, 15);
        g_waitShown = true;
    }
    // Keys other than Esc are dropped, as keys typed during the run are by
    // the messages that follow.
    while (kbhit()) {
        const int key = getch();
        if (key == 0) {
            getch();
        } else if (key == kEscape) {
            return false;
        }
    }
    delay(kWaitStepMs);
    return true;
}

}  // namespace

void MenuGenerator() {
    Win3D(170, 195, 285, 80, 8);
    Box3D(170, 195, 285, 80, 1);
    Box3D(172, 197, 281, 76, 0);
    Shadow("Generating Menu Soure code ", 200, 210, 15);
    words_popup("Generating Menu Soure code ");
    SayPopupArea();
    g_templateBytes = TemplateBytes();
    g_blocksRead = 0;
    if (g_templateBytes > 0) words_progress(0, 100);

    BuildOutcome outcomes[kTargetCount];
    buildProgress = ShowProgress;
    buildWait = WaitForOtherProgram;
    for (size_t i = 0; i < kTargetCount; ++i)
        outcomes[i] =
            buildMenu(kTargets[i].templateName, kTargets[i].outputName, kTargets[i].language);
    buildProgress = nullptr;
    buildWait = nullptr;
    if (g_templateBytes > 0) words_progress(100, 100);
    Shadow(" [ Done ]", dotX, 230, 15);
    words_say("[ Done ]");

    for (size_t i = 0; i < kTargetCount; ++i)
        if (outcomes[i].status != BuildStatus::kWritten) {
            ReportFailure(kTargets[i], outcomes[i]);
            SayPopupArea();
        }
    const std::vector<std::string> lines = completion::Lines(WrittenNames(outcomes));
    std::string said;
    for (size_t k = 0; k < lines.size(); ++k) {
        Shadow(lines[k].c_str(), completion::kLeft,
               completion::kTop + static_cast<int>(k) * completion::kLineStep, 15);
        said += (k == 0 ? "" : " ") + lines[k];
    }
    words_say(said.c_str());
    // The folder's line 12 pixels below the last completion line (at 262
    // under the one line of the shipped table).
    const std::string folder = namesFolder && TemplateNotFound(outcomes) ? FolderLine() : "";
    if (!folder.empty()) {
        Shadow(folder.c_str(), completion::kLeft,
               completion::kTop + static_cast<int>(lines.size() - 1) * completion::kLineStep + 12,
               15);
        words_say(folder.c_str());
    }
    words_say(AfterTheKey());

    WaitToRead();
    ClrbyLine();
    words_popup_end();
}
