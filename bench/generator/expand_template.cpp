// Expands one template alone, as a generation run expands cMenu.scr, for
// timing from outside: the default record, the run's progress hook drawing
// its dots on the headless screen, and then either
//   store   the run's own store of the output (buildMenu: synced to the disk
//           before it takes its name), or
//   expand  the expansion alone, into an ordinary file that is neither
//           synced nor written back early (as cp leaves its copy).
// Prints nothing on success; the measurement times the whole process, as it
// times the cp it is compared with. With --peak it prints, last, the
// process's own peak resident memory as "peak KiB N", read from
// /proc/self/status (VmHWM): unlike the rusage its parent gets, it counts
// nothing of the parent's memory, which a forked child carries until exec.
//
// Usage: expand_template store|expand TEMPLATE OUTPUT [--peak]
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "buildmenu.h"
#include "expander.h"
#include "graphics.h"
#include "headless.h"
#include "menugen.h"
#include "scritem.h"

namespace {

// The expansion into `outputName`, made and truncated; 0 or the errno.
int ExpandOnly(const char* templateName, const char* outputName) {
    const int in = open(templateName, O_RDONLY | O_CLOEXEC);
    if (in < 0) return errno;
    const int out = open(outputName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        const int error = errno;
        close(in);
        return error;
    }
    auto source = std::make_unique<expander::Source>();
    auto sink = std::make_unique<expander::Sink>();
    source->fd = in;
    sink->fd = out;
    sink->writebackStep = 0;
    const expander::End end = expander::Expand(*source, *sink, Language::C);
    int error = end == expander::End::kReadError ? source->error : sink->error;
    close(in);
    if (close(out) != 0 && error == 0) error = errno;
    return error;
}

// VmHWM of /proc/self/status in KiB; -1 where there is none.
long PeakKib() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        long value = 0;
        if (key == "VmHWM:" && status >> value) return value;
        status.ignore(1 << 12, '\n');
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    const bool peak = argc == 5 && std::strcmp(argv[4], "--peak") == 0;
    const bool store = (argc == 4 || peak) && std::strcmp(argv[1], "store") == 0;
    if ((argc != 4 && !peak) || (!store && std::strcmp(argv[1], "expand") != 0)) {
        std::fprintf(stderr, "usage: %s store|expand TEMPLATE OUTPUT [--peak]\n", argv[0]);
        return 2;
    }
    registerbgidriver(&EGAVGA_driver);
    int driver = DETECT, mode;
    initgraph(&driver, &mode, "");
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 0);  // as the design screen leaves it
    // As the window's backend, keeps none of the screen in words: a step a
    // dot would otherwise stay in memory and in the peak figure.
    headless::keep_words(false);
    InitDataStruc();
    buildProgress = ShowProgress;

    int error = 0;
    if (store) {
        const BuildOutcome outcome = buildMenu(argv[2], argv[3], Language::C);
        if (outcome.status != BuildStatus::kWritten) {
            std::fprintf(stderr, "%s: %s\n", argv[3], buildReason(outcome));
            error = outcome.error != 0 ? outcome.error : EIO;
        }
    } else if ((error = ExpandOnly(argv[2], argv[3])) != 0) {
        std::fprintf(stderr, "%s: %s\n", argv[3], std::strerror(error));
    }
    closegraph();
    if (peak) std::printf("peak KiB %ld\n", PeakKib());
    return error == 0 ? 0 : 1;
}
