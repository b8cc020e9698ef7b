// A program that switches the imaging mode every 2 s while imaging, in one
// start-up: the resident memory after the first 10 switches, after the
// first minute (30 switches) and at the end.
// Each switch stops and starts the SDK's collecting thread anew. The run
// lasts LUMBO_BENCH_SECONDS (120 unless given); ten minutes, e.g.:
//   LUMBO_BENCH_SECONDS=600 bench_lumbo --benchmark_filter=switch/memory
// Goal: at the end of ten minutes within 20 MB of the level after the
// first minute, with the C library's default allocator.

#include "ResidentMemory.h"
#include "ShippedSdk.h"

#include "lumbo/lumbo.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

constexpr int kModes[] = {LUMBO_MODE_B, LUMBO_MODE_COLOR, LUMBO_MODE_M, LUMBO_MODE_PW, LUMBO_MODE_COMPOUND};
constexpr int kSettledSwitches = 10;
constexpr int kMinuteSwitches = 30;

void countSwitchImage(void* user, int, int)
{
    ++*static_cast<std::atomic<int>*>(user);
}

int secondsAsked()
{
    const char* given = std::getenv("LUMBO_BENCH_SECONDS");
    const int seconds = given ? std::atoi(given) : 0;
    return seconds > 0 ? seconds : 120;
}

void modeSwitchMemory(benchmark::State& state)
{
    ShippedSdk sdk;
    if (!sdk.ready()) {
        state.SkipWithError("the SDK did not start on the shipped configuration");
        return;
    }
    std::atomic<int> images{0};
    const auto length = std::chrono::seconds(secondsAsked());
    for (auto _ : state) {
        const auto begun = std::chrono::steady_clock::now();
        double settled = 0, minute = 0, most = 0;
        int switches = 0;
        for (; std::chrono::steady_clock::now() - begun < length; ++switches) {
            const int mode = kModes[switches % std::size(kModes)];
            if (!lumboInitMode(mode) || !lumboSetDisplayDimensions(0, 320, 240)) {
                state.SkipWithError("a mode did not set up");
                return;
            }
            lumboSetDisplayCallback(0, countSwitchImage, &images);
            if (!lumboIsImaging() && !lumboRunImage()) {
                state.SkipWithError("a mode did not image");
                return;
            }
            std::this_thread::sleep_for(std::chrono::seconds(2));
            const double now = residentMb();
            if (switches + 1 == kSettledSwitches)
                settled = now;
            if (switches + 1 == kMinuteSwitches)
                minute = now;
            most = std::max(most, now);
        }
        lumboStopImage();
        state.counters["switches"] = switches;
        state.counters["images"] = images.load();
        state.counters["RSS 10 switches MB"] = settled;
        state.counters["RSS end MB"] = residentMb();
        state.counters["RSS most MB"] = most;
        state.counters["end over 10 switches MB"] = settled > 0 ? residentMb() - settled : 0.0;
        state.counters["RSS first minute MB"] = minute;
        state.counters["end over first minute MB"] = minute > 0 ? residentMb() - minute : 0.0;
    }
}

BENCHMARK(modeSwitchMemory)->Name("switch/memory")->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
