// A program that starts the SDK, images B and shuts it down again and again
// in one process: the resident memory after each cycle, against the first.
// Goal: 40 cycles within 20 MB of the first.
//   bench_lumbo --benchmark_filter=restart

#include "ResidentMemory.h"
#include "lumbo-image/session/SdkStart.h"

#include "lumbo/lumbo.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include <unistd.h>

namespace {

constexpr int kCycles = 40;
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

void restartMemory(benchmark::State& state)
{
    std::error_code error;
    const auto copy = std::filesystem::temp_directory_path() / ("lumbo-restart-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(copy, error);
    if (!lumbo_image::copySettings(LUMBO_DEFAULTS_FOLDER, copy)) {
        state.SkipWithError("no copy of the configuration");
        return;
    }
    for (auto _ : state) {
        double first = 0, most = 0;
        for (int i = 0; i < kCycles; ++i) {
            if (!cycle(copy)) {
                state.SkipWithError("a cycle did not image");
                break;
            }
            const double now = residentMb();
            first = i == 0 ? now : first;
            most = std::max(most, now);
        }
        state.counters["first_MB"] = first;
        state.counters["last_MB"] = residentMb();
        state.counters["most_over_first_MB"] = most - first;
    }
    std::filesystem::remove_all(copy, error);
}

BENCHMARK(restartMemory)->Name("restart/memory")->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
