#include "report.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace report {
namespace {

std::atomic<int> g_failures{0};  // FAIL lines printed so far; checks may run in threads

// Each line goes out at once, so that it lands in order among the lines of
// the programs the check runs.
void Line(const char* tag, const std::string& text) {
    std::printf("%s: %s\n", tag, text.c_str());
    std::fflush(stdout);
}

}  // namespace

void Ok(const std::string& what) {
    Line("ok", what);
}

void Note(const std::string& what) {
    Line("note", what);
}

void Fail(const std::string& what) {
    Line("FAIL", what);
    ++g_failures;
}

void Skip(const std::string& why) {
    Line("SKIP", why);
    std::exit(kSkipped);
}

int Failures() {
    return g_failures;
}

int Finish(const std::string& name) {
    if (g_failures == 0) {
        Line("PASS", name);
        return 0;
    }
    Line("FAIL", name + ": " + std::to_string(g_failures.load()) + " check(s) failed");
    return 1;
}

}  // namespace report
