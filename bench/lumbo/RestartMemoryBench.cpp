// A program that starts the SDK, images B and shuts it down again and again
// in one process: the resident memory after each cycle, against the first
// and the tenth. The cycles are LUMBO_BENCH_CYCLES (40 unless given), e.g.:
//   LUMBO_BENCH_CYCLES=100 bench_lumbo --benchmark_filter=restart
// Goal: 40 cycles within 20 MB of the first; the last within 30 MB of the
// tenth, with the C library's default allocator.

#include "ResidentMemory.h"
#include "lumbo-image/session/SdkStart.h"

#include "lumbo/lumbo.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include <unistd.h>

namespace {

constexpr int kSettledCycles = 10;
constexpr int kConvexProbe = 2;

void countImage(void* user, int, int)
{
    ++*static_cast<std::atomic<int>*>(user);
}

// One cycle on the configuration copied to `copy`: false when a step fails.
bool cycle(const std::filesystem::path& copy)
{
    if (!lumbo_image::startSdk(copy.string(), LUMBO_DEFAULTS_FOLDER, kConvexProbe, 0))
        return false;
    std::atomic<int> images{0};
    bool ok = lumboInitMode(LUMBO_MODE_B) && lumboSetDisplayDimensions(0, 320, 240);
    lumboSetDisplayCallback(0, countImage, &images);
    ok = ok && lumboRunImage();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ok && images < 3 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    lumboStopImage();
    lumboShutdown();
    return ok && images >= 3;
}

int cyclesAsked()
{
    const char* given = std::getenv("LUMBO_BENCH_CYCLES");
    const int cycles = given ? std::atoi(given) : 0;
    return cycles > 0 ? cycles : 40;
}

void restartMemory(benchmark::State& state)
{
    const int cycles = cyclesAsked();
    std::error_code error;
    const auto copy = std::filesystem::temp_directory_path() / ("lumbo-restart-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(copy, error);
    if (!lumbo_image::copySettings(LUMBO_DEFAULTS_FOLDER, copy)) {
        state.SkipWithError("no copy of the configuration");
        return;
    }
    for (auto _ : state) {
        double first = 0, settled = 0, most = 0;
        for (int i = 0; i < cycles; ++i) {
            if (!cycle(copy)) {
                state.SkipWithError("a cycle did not image");
                break;
            }
            const double now = residentMb();
            first = i == 0 ? now : first;
            settled = i + 1 == kSettledCycles ? now : settled;
            most = std::max(most, now);
        }
        state.counters["first_MB"] = first;
        state.counters["last_MB"] = residentMb();
        state.counters["most_over_first_MB"] = most - first;
        state.counters["last_over_10th_MB"] = settled > 0 ? residentMb() - settled : 0.0;
    }
    std::filesystem::remove_all(copy, error);
}

BENCHMARK(restartMemory)->Name("restart/memory")->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
