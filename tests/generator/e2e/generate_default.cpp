// Writes Menu.c and Menu.pas of the default design into a folder, for a
// measurement that needs the generated programs and nothing else of the
// end-to-end runs. Usage: generate_default TEMPLATES FOLDER (emptied first).
#include <cstdio>

#include "programs.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <templates> <folder>\n", argv[0]);
        return 2;
    }
    e2e::StartGraphics();
    e2e::Generate(e2e::kRecords.front(), argv[1], argv[2]);
    e2e::StopGraphics();
    return e2e::Finish("the default design generated");
}
