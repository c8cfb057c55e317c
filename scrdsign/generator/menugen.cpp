// MenuGenerator: the pop-up, one expansion per target (targets.h) with the
// progress dots between them, a message for each failure, the completion
// message, one key and the wipe.
#include "menugen.h"

#include <cstdio>
#include <string>

#include "buildmenu.h"
#include "console.h"
#include "graphics.h"
#include "targets.h"
#include "toolkit.h"
#include "words.h"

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

// The pop-up and its shadow, where the focus is while the run shows.
void SayPopupArea() {
    words_area(170, 195, 465, 285);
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
    words_step();
}

void MenuGenerator() {
    Win3D(170, 195, 285, 80, 8);
    Box3D(170, 195, 285, 80, 1);
    Box3D(172, 197, 281, 76, 0);
    Shadow("Generating Menu Soure code ", 200, 210, 15);
    words_popup("Generating Menu Soure code ");
    SayPopupArea();

    BuildOutcome outcomes[kTargetCount];
    buildProgress = ShowProgress;
    for (size_t i = 0; i < kTargetCount; ++i)
        outcomes[i] =
            buildMenu(kTargets[i].templateName, kTargets[i].outputName, kTargets[i].language);
    buildProgress = nullptr;
    Shadow(" [ Done ]", dotX, 230, 15);
    words_say("[ Done ]");

    for (size_t i = 0; i < kTargetCount; ++i)
        if (outcomes[i].status != BuildStatus::kWritten) {
            ReportFailure(kTargets[i], outcomes[i]);
            SayPopupArea();
        }
    const std::string completion = CompletionMessage(outcomes);
    Shadow(completion.c_str(), 200, 250, 15);
    words_say(completion.c_str());

    WaitToRead();
    ClrbyLine();
    words_popup_end();
}
