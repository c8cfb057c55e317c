// Measures runs of several instances in one folder at once: each instance
// is a process that expands a large C template into Menu.c round after
// round, every round with a title of its own, so that every placing keeps a
// backup. Prints how many runs failed and why, and whether Menu.c and
// Menu.c.bak are complete expansions at the end; asserts nothing of it
// (exit code 0 once it has measured).
//
// Usage: overlap <work folder> [instances rounds megabytes]
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "buildmenu.h"
#include "scritem.h"

namespace {

const std::string kFiller = "/* filler: the run takes its time over these lines */\n";
const std::string kTitleLine =
    "title \x02"
    "5\n";

// Every title the instances write is this long, so a complete Menu.c has
// one size.
std::string TitleOf(int instance, int round) {
    char title[48];
    std::snprintf(title, sizeof title, "instance %02d round %04d", instance, round);
    return title;
}

// The template's filler lines, then the title directive and the end.
size_t WriteTemplate(const char* path, size_t megabytes) {
    std::ofstream out(path, std::ios::binary);
    const size_t lines = megabytes * 1024 * 1024 / kFiller.size();
    for (size_t i = 0; i < lines; ++i) out << kFiller;
    out << kTitleLine << "\x02#";
    return lines;
}

// A complete expansion: every filler line with CR LF, then the title line
// of one of the instances.
bool Complete(const char* path, size_t fillerLines) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t fillerBytes = fillerLines * (kFiller.size() + 1);
    const std::string title = TitleOf(0, 0);
    if (bytes.size() != fillerBytes + 6 + title.size() + 2) return false;
    return bytes.compare(fillerBytes, 15, "title instance ") == 0 &&
           bytes.compare(bytes.size() - 2, 2, "\r\n") == 0;
}

// One instance's rounds; returns how many failed, each told on a line.
int Instance(int instance, int rounds) {
    int failed = 0;
    for (int round = 0; round < rounds; ++round) {
        std::snprintf(ScrItem.title, sizeof ScrItem.title, "%s", TitleOf(instance, round).c_str());
        const BuildOutcome outcome = buildMenu("cMenu.scr", "Menu.c", Language::C);
        if (outcome.status == BuildStatus::kWritten) continue;
        ++failed;
        const char* file = outcome.file == FailedFile::kTemplate ? "cMenu.scr"
                           : outcome.file == FailedFile::kBackup ? "Menu.c.bak"
                                                                 : "Menu.c";
        std::printf("instance %d round %d: %s: %s\n", instance, round, file, buildReason(outcome));
        std::fflush(stdout);
    }
    return failed;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 5) {
        std::fprintf(stderr, "usage: overlap <work folder> [instances rounds megabytes]\n");
        return 2;
    }
    const int instances = argc == 5 ? std::atoi(argv[2]) : 5;
    const int rounds = argc == 5 ? std::atoi(argv[3]) : 100;
    const size_t megabytes = argc == 5 ? std::strtoul(argv[4], nullptr, 10) : 2;
    std::filesystem::remove_all(argv[1]);
    std::filesystem::create_directories(argv[1]);
    std::filesystem::current_path(argv[1]);
    const size_t fillerLines = WriteTemplate("cMenu.scr", megabytes);
    InitDataStruc();

    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < instances; ++i) {
        std::fflush(stdout);
        if (fork() == 0) _exit(Instance(i, rounds));
    }
    int failed = 0;
    for (int status = 0; wait(&status) > 0;)
        failed += WIFEXITED(status) ? WEXITSTATUS(status) : rounds;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::printf(
        "overlap: %d instances x %d rounds over a %zu MB template in one folder: "
        "%d of %d runs failed, in %.1f s\n",
        instances, rounds, megabytes, failed, instances * rounds, seconds);
    std::printf("overlap: Menu.c %s, Menu.c.bak %s\n",
                Complete("Menu.c", fillerLines) ? "complete" : "NOT complete",
                Complete("Menu.c.bak", fillerLines) ? "complete" : "NOT complete");
    std::filesystem::current_path("/");
    std::filesystem::remove_all(argv[1]);
    return 0;
}
