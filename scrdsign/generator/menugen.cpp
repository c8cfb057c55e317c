#include "menugen.h"

#include <cstdio>

#include "buildmenu.h"
#include "console.h"
#include "toolkit.h"

namespace {

struct Generated {
    const char* templateName;
    const char* outputName;
    Language language;
};

constexpr Generated kCSource = {"cMenu.scr", "Menu.c", Language::C};
constexpr Generated kPascalSource = {"pasMenu.scr", "Menu.pas", Language::Pascal};

// Keys typed while the run worked (the window may have looked frozen) were
// meant for nothing on the screen: they are dropped as a message appears,
// so that only a key pressed while it shows dismisses it. An extended key's
// second code goes with it, since kbhit reports it as waiting.
void DropWaitingKeys() {
    while (kbhit()) getch();
}

// Two lines of at most 30 characters: the file that failed with the
// reason, then what was not written.
void ReportFailure(const Generated& run, const BuildOutcome& outcome) {
    char first[40], second[40];
    const char* culprit = outcome.file == FailedFile::kTemplate ? run.templateName : run.outputName;
    const char* suffix = outcome.file == FailedFile::kBackup ? ".bak" : "";
    std::snprintf(first, sizeof first, "%s%s: %s", culprit, suffix, BuildReason(outcome));
    std::snprintf(second, sizeof second, "%s not written", run.outputName);
    // The pop-up draws itself and then beeps for 100 ms before it reads a
    // key: dropping just before it is dropping as it is drawn.
    DropWaitingKeys();
    ErrMsg(first, second);
}

}  // namespace

void MenuGenerator() {
    Win3D(170, 195, 285, 80, 8);
    Box3D(170, 195, 285, 80, 1);
    Box3D(172, 197, 281, 76, 0);
    Shadow("Generating Menu Soure code ", 200, 210, 15);

    const BuildOutcome c = buildMenu(kCSource.templateName, kCSource.outputName, kCSource.language);
    const BuildOutcome pascal =
        buildMenu(kPascalSource.templateName, kPascalSource.outputName, kPascalSource.language);
    Shadow(" [ Done ]", dotX, 230, 15);

    const bool cWritten = c.status == BuildStatus::kWritten;
    const bool pascalWritten = pascal.status == BuildStatus::kWritten;
    if (!cWritten) ReportFailure(kCSource, c);
    if (!pascalWritten) ReportFailure(kPascalSource, pascal);
    const char* message = cWritten && pascalWritten ? "Menu.C & Menu.PAS generated !"
                          : cWritten                ? "Menu.C generated !"
                          : pascalWritten           ? "Menu.PAS generated !"
                                                    : "No source generated !";
    Shadow(message, 200, 250, 15);

    DropWaitingKeys();
    getch();
    ClrbyLine();
}
