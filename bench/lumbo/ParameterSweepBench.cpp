// A slider or a scripted sweep while imaging: 1,000 changes of one
// parameter (a gain, the depth in B and in colour, a Doppler pulse rate),
// each value another, back to back (a script) and 2 ms apart (a
// slider's moves, about 2 s in all). Per parameter: the longest and the
// mean time of a change, the pictures shown from the first change until
// 500 ms after the last and the longest wait between two of them (the
// last change carried out, imaging restarted, within it), and how often
// imaging was restarted (the board's runs). Goals: each change at most
// 30 ms, a picture at least every 250 ms, and no restart for a parameter
// nothing acts on.
//   bench_lumbo --benchmark_filter=sweep

#include "PictureTimes.h"
#include "ShippedSdk.h"

#include "kvz_driver/KvzDriverFactory.h"
#include "simulators/PciSimulatedBoard.h"

#include "lumbo/lumbo.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Clock = PictureTimes::Clock;

constexpr int kChanges = 1000;
// After the last change: the pictures it brings come within it.
constexpr auto kAfter = std::chrono::milliseconds(500);

struct Sweep {
    int mode;
    const char* name;
    int low;
    int high;
};

constexpr Sweep kSweeps[] = {
    {LUMBO_MODE_B, "Gain V Offset", 0, 600},
    {LUMBO_MODE_B, "b-depth", 60, 100},
    {LUMBO_MODE_COLOR, "b-depth", 60, 100},
    {LUMBO_MODE_COLOR, "Color PRP", 200, 400},
    {LUMBO_MODE_COLOR, "Color Gain", 0, 2000},
};

void sweep(benchmark::State& state)
{
    const Sweep& sweep = kSweeps[state.range(0)];
    const auto pause = std::chrono::milliseconds(state.range(1));
    state.SetLabel(sweep.name);
    ShippedSdk sdk;
    PictureTimes pictures;
    if (!sdk.image(state, sweep.mode, 320, 240, PictureTimes::onPicture, &pictures))
        return;
    const auto board = KvzDriverFactory::defaultBoard();
    for (auto _ : state) {
        const unsigned runsBefore = board ? board->boardThreadsStarted() : 0;
        double longest = 0;
        double total = 0;
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < kChanges; ++i) {
            const Clock::time_point before = Clock::now();
            lumboSetParamI(sweep.name, i % 2 ? sweep.high : sweep.low);
            const double took = std::chrono::duration<double, std::milli>(Clock::now() - before).count();
            longest = std::max(longest, took);
            total += took;
            std::this_thread::sleep_for(pause);
        }
        std::this_thread::sleep_for(kAfter);
        const Clock::time_point end = Clock::now();
        state.counters["change_max_ms"] = longest;
        state.counters["change_mean_ms"] = total / kChanges;
        state.counters["pictures"] = static_cast<double>(pictures.countBetween(start, end));
        state.counters["longest_gap_ms"] = pictures.longestGapMs(start, end);
        state.counters["restarts"] = board ? board->boardThreadsStarted() - runsBefore : -1;
    }
    lumboStopImage();
}

BENCHMARK(sweep)
    ->Name("sweep/parameter")
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace
