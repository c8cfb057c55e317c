// Expands a 50 MB template holding a million field directives with
// buildMenu, and has sed make the same substitutions (CR LF line ends
// included) on the same file; checks that both outputs agree and prints
// the time ratio.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "buildmenu.h"
#include "graphics.h"
#include "scritem.h"

namespace {

constexpr int kDirectives = 1000000;
constexpr size_t kLineLength = 50;  // bytes, line end included: 50 MB in all

std::filesystem::path folder;

std::string Path(const char* name) {
    return (folder / name).string();
}

// One directive a line, the codes 1 to 8 in turn, padded to kLineLength.
void WriteTemplate() {
    std::ofstream out(Path("big.scr"), std::ios::binary);
    std::string line;
    for (int i = 0; i < kDirectives; ++i) {
        line = "    Show(\"";
        line += '\x02';
        line += static_cast<char>('1' + i % 8);
        line += "\", row " + std::to_string(i % 25) + ");  /* ";
        line.append(kLineLength - 1 - line.size() - 3, 'x');
        line += " */\n";
        out << line;
    }
}

// The substitutions of the default record, then CR before every LF.
std::string SedCommand() {
    const MenuSpec& s = ScrItem;
    const std::pair<char, std::string> fields[] = {
        {'1', std::to_string(s.backColor)},
        {'2', std::to_string(s.borderColor)},
        {'3', std::to_string(s.menuColor)},
        {'4', std::to_string(s.borderTextColor)},
        {'5', s.title},
        {'6', s.author},
        {'7', std::to_string(s.menuTextColor)},
        {'8', s.prompt},
    };
    std::string script;
    for (const auto& [code, value] : fields)
        script += "s/\\x02" + std::string(1, code) + "/" + value + "/g;";
    script += "s/$/\\r/";
    return "LC_ALL=C sed -e '" + script + "' " + Path("big.scr") + " > " + Path("sed.out");
}

void BM_BuildMenu(benchmark::State& state) {
    const Language language = static_cast<Language>(state.range(0));
    for (auto _ : state) {
        const BuildOutcome outcome =
            buildMenu(Path("big.scr").c_str(), Path("build.out").c_str(), language);
        if (outcome.status != BuildStatus::kWritten) state.SkipWithError(buildReason(outcome));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kDirectives * kLineLength);
}
BENCHMARK(BM_BuildMenu)
    ->Arg(static_cast<int>(Language::Verbatim))
    ->Arg(static_cast<int>(Language::C))
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_Sed(benchmark::State& state) {
    const std::string command = SedCommand();
    for (auto _ : state) {
        const int status = std::system(command.c_str());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("sed failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kDirectives * kLineLength);
}
BENCHMARK(BM_Sed)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps each run's real time per iteration, by benchmark name.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // Plain text: the figures end up in logs, not on a terminal.
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    registerbgidriver(&EGAVGA_driver);
    int driver = DETECT, mode;
    initgraph(&driver, &mode, "");
    InitDataStruc();

    char pattern[] = "/tmp/zentrello-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    folder = pattern;
    WriteTemplate();

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // The same output from both, byte for byte, or the ratio means nothing.
    const std::string compare = "cmp -s " + Path("build.out") + " " + Path("sed.out");
    buildMenu(Path("big.scr").c_str(), Path("build.out").c_str(), Language::Verbatim);
    std::system(SedCommand().c_str());
    const bool same = std::system(compare.c_str()) == 0;
    std::printf("outputs of buildMenu and sed %s\n", same ? "are identical" : "DIFFER");

    const double sed = reporter.times["BM_Sed/iterations:3/real_time"];
    const std::pair<Language, const char*> languages[] = {{Language::Verbatim, "plain copy"},
                                                          {Language::C, "C escaping"}};
    for (const auto& [language, label] : languages) {
        const double ours =
            reporter.times["BM_BuildMenu/" + std::to_string(static_cast<int>(language)) +
                           "/iterations:3/real_time"];
        if (ours > 0 && sed > 0)
            std::printf(
                "sed / buildMenu (%s): %.2f (buildMenu %.1f ms, sed %.1f ms; above 1 is faster)\n",
                label, sed / ours, ours, sed);
    }
    std::filesystem::remove_all(folder);
    closegraph();
    return same ? 0 : 1;
}
