// What the desktop program writes for a key script: runs the real program on
// the headless backend in FOLDER (which holds the templates the run should
// read) until it ends, so that FOLDER then holds the Menu.c and Menu.pas the
// browser's downloads must equal byte for byte. Exit 0 when the program
// ended on the keys, 1 when it wanted more, 2 on bad arguments.
//
// Usage: session_reference FOLDER KEYS   (KEYS: a key script, keyscript.h)
#include <unistd.h>

#include <cstdio>

#include "headless.h"
#include "keyscript.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::printf("usage: %s FOLDER KEYS\n", argv[0]);
        return 2;
    }
    if (chdir(argv[1]) != 0) {
        std::perror(argv[1]);
        return 2;
    }
    headless::reset();
    headless::set_idle_limit_ms(1000);
    if (!ScriptKeys(argv[2])) return 2;
    if (RunProgramOnKeys()) return 0;
    std::printf("the program wanted more keys than the script has\n");
    return 1;
}
