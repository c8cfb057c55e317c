// The core's full-screen bar against memset of the same surface, and the
// surface-to-window colour conversion against a plain copy of a 640 x 480
// frame of 32-bit pixels. Prints each pair's ratio at the end (1.0: as fast
// as the plain operation).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core.h"
#include "graphics.h"
#include "headless.h"

namespace {

constexpr int kPixels = kScreenWidth * kScreenHeight;

void StartGraphics() {
    headless::reset();
    registerbgidriver(&EGAVGA_driver);
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
}

void BM_BarFullScreen(benchmark::State& state) {
    StartGraphics();
    int color = 0;
    for (auto _ : state) {
        setfillstyle(SOLID_FILL, ++color & 15);
        bar(0, 0, kScreenWidth - 1, kScreenHeight - 1);
        benchmark::DoNotOptimize(g_platform.pixels);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_BarFullScreen);

void BM_MemsetSurface(benchmark::State& state) {
    StartGraphics();
    int color = 0;
    for (auto _ : state) {
        std::memset(g_platform.pixels, ++color & 15, sizeof g_platform.pixels);
        benchmark::DoNotOptimize(g_platform.pixels);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_MemsetSurface);

// A surface with every colour in it, so the conversion cannot profit from a
// uniform picture.
std::vector<uint8_t> MixedSurface() {
    std::vector<uint8_t> indices(kPixels);
    for (int i = 0; i < kPixels; ++i) indices[i] = static_cast<uint8_t>((i * 7 + i / 640) & 15);
    return indices;
}

void BM_ToRgb32(benchmark::State& state) {
    const std::vector<uint8_t> indices = MixedSurface();
    std::vector<uint32_t> out(kPixels);
    for (auto _ : state) {
        core_to_rgb32(indices.data(), out.data(), kPixels);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kPixels * 4);
}
BENCHMARK(BM_ToRgb32);

void BM_Copy32(benchmark::State& state) {
    std::vector<uint32_t> in(kPixels, 0x55FF55), out(kPixels);
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), kPixels * sizeof(uint32_t));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kPixels * 4);
}
BENCHMARK(BM_Copy32);

// Keeps each benchmark's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // Plain text: the figures end up in logs, not on a terminal.
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.error_occurred == false)
                ns_[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatio(const char* what, const std::string& ours, const std::string& plain) const {
        const auto a = ns_.find(ours), b = ns_.find(plain);
        if (a == ns_.end() || b == ns_.end() || b->second <= 0) return;
        std::printf("%-34s %6.2fx  (%s / %s)\n", what, a->second / b->second, ours.c_str(),
                    plain.c_str());
    }

  private:
    std::map<std::string, double> ns_;  // benchmark name -> time per iteration
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    reporter.PrintRatio("full-screen bar vs memset:", "BM_BarFullScreen", "BM_MemsetSurface");
    reporter.PrintRatio("core_to_rgb32 vs 32-bit copy:", "BM_ToRgb32", "BM_Copy32");
    benchmark::Shutdown();
    return 0;
}
