// Start-up: graphics mode or the error line, the start screen, and the one
// pass through the design screen and the generation run.
#include <cstdio>
#include <cstdlib>

#include "console.h"
#include "design.h"
#include "graphics.h"
#include "menugen.h"
#include "shell.h"
#include "toolkit.h"
#include "words.h"

void GDrv() {
    int driver = DETECT;
    int mode;  // output only
    initgraph(&driver, &mode, "");
    const int result = graphresult();
    if (result == grOk) return;
    std::printf("Graphics error: %s\n", grapherrormsg(result));
    std::fflush(stdout);
    getch();
    std::exit(1);
}

void DrawStartScreen() {
    settextstyle(SMALL_FONT, HORIZ_DIR, 0);
    WebICO(100, 450);
    Shadow("www.zentrello.example", 130, 450, 10);
    MailICO(400, 452);
    Shadow("hello@zentrello.example", 430, 450, 10);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 0);
    Shadow("Zentrello v1.01 for Pascal & C", 20, 20, 10);
    // In words, in the order drawn: the two lines at the bottom, then the
    // banner, which names the start screen.
    words_say("www.zentrello.example");
    words_say("hello@zentrello.example");
    words_screen("Zentrello v1.01 for Pascal & C");
}

int RunZentrello() {
    // Results of the registrations are not examined: a failure shows up as
    // initgraph's error, or as the default font standing in.
    registerbgifont(&gothic_font);
    registerbgifont(&small_font);
    registerbgidriver(&EGAVGA_driver);
    GDrv();
    DrawStartScreen();
    // Only the design screen's answer is examined; the generation run shows
    // its own outcome.
    if (ScrDesign() == 1) MenuGenerator();
    closegraph();
    return 0;
}
