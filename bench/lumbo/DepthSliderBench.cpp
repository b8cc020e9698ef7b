// A depth slider dragged back and forth between 60 and 100 mm, a change
// every 20 ms (300 changes, 6 s), on two cores, while imaging B or colour,
// starting from the shipped depth; with `gain` a second thread moves the
// B gain offset between two values every 250 ms meanwhile. Per run: the
// longest time a depth setter and a gain setter took, how many depth
// setters took over 5 ms, the most processor time one took on its own
// thread (a setter far longer than that waited for a core), the longest
// wait without a picture from the first change until 500 ms after the
// last, the pictures of an acquisition laid out for another depth than
// the one set when they were told (goal 0), and how often imaging
// restarted. Goals: every setter at most 5 ms; the longest wait 200 ms in
// B, 250 ms in colour.
//   bench_lumbo --benchmark_filter=depth_slider

#include "PictureTimes.h"
#include "ShippedSdk.h"

#include "kvz_driver/KvzDriverFactory.h"
#include "simulators/PciSimulatedBoard.h"

#include "lumbo/lumbo.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

#include <sched.h>
#include <time.h>

namespace depth_slider_bench {

using Clock = PictureTimes::Clock;

constexpr int kChanges = 300;
constexpr auto kPace = std::chrono::milliseconds(20);
constexpr auto kGainPace = std::chrono::milliseconds(250);
constexpr auto kAfter = std::chrono::milliseconds(500);
constexpr int kDepths[] = {60, 100};
constexpr int kGains[] = {0, 40};
constexpr double kSlowMs = 5.0;

// Each picture's time, and those of a layout other than that of the depth
// as set: the callback reads the frame size of the acquisition its picture
// came from (a callback's call carries out no pending change) against that
// of the depth the last setter returned with.
struct SliderPictures {
    PictureTimes times;
    std::atomic<int> expectedSize{0};
    std::atomic<int> stale{0};

    static void onPicture(void* user, int id, int extra)
    {
        auto& pictures = *static_cast<SliderPictures*>(user);
        PictureTimes::onPicture(&pictures.times, id, extra);
        const int expected = pictures.expectedSize;
        if (expected != 0 && lumboGetFrameSize(0) != expected)
            ++pictures.stale;
    }
};

// The frame size of the B block at that depth, once laid out for it (the
// getter carries the change out).
int frameSizeAt(int depth)
{
    lumboSetParamI("b-depth", depth);
    return lumboGetFrameSize(0);
}

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double msSince(Clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// Two cores, as a small acquisition computer has: the first two this
// process may run on.
void pinToTwoCores()
{
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return;
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &two);
            ++taken;
        }
    sched_setaffinity(0, sizeof two, &two);
}

void depthSlider(benchmark::State& state)
{
    const int mode = static_cast<int>(state.range(0));
    const bool withGain = state.range(1) != 0;
    state.SetLabel(std::string(mode == LUMBO_MODE_COLOR ? "colour" : "B") + (withGain ? ", gain thread" : ""));
    pinToTwoCores();
    ShippedSdk sdk;
    SliderPictures pictures;
    const auto board = KvzDriverFactory::defaultBoard();
    if (!board) {
        state.SkipWithError("no simulated board");
        return;
    }
    if (!sdk.image(state, mode, 320, 240, SliderPictures::onPicture, &pictures))
        return;
    const int startDepth = lumboGetParam("b-depth");
    int sizes[2] = {};
    for (int i = 0; i < 2; ++i)
        sizes[i] = frameSizeAt(kDepths[i]);
    frameSizeAt(startDepth);
    if (sizes[0] == sizes[1] || sizes[0] <= 0) {
        state.SkipWithError("the two depths' frames are not told apart by their size");
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (auto _ : state) {
        std::atomic<bool> sliding{true};
        std::atomic<bool> refused{false};
        double gainLongest = 0;
        std::unique_ptr<std::thread> gains;
        if (withGain)
            gains = std::make_unique<std::thread>([&] {
                for (int i = 0; sliding; ++i) {
                    const Clock::time_point before = Clock::now();
                    if (lumboSetParamI("Gain V Offset", kGains[i % 2]) != 1)
                        refused = true;
                    gainLongest = std::max(gainLongest, msSince(before));
                    std::this_thread::sleep_until(before + kGainPace);
                }
            });
        const std::uint32_t runsBefore = board->boardThreadsStarted();
        const Clock::time_point start = Clock::now();
        double longest = 0;
        double mostCpu = 0;
        int slow = 0;
        for (int i = 0; i < kChanges; ++i) {
            const double cpuBefore = threadCpuMs();
            const Clock::time_point before = Clock::now();
            if (lumboSetParamI("b-depth", kDepths[i % 2]) != 1)
                refused = true;
            const double took = msSince(before);
            mostCpu = std::max(mostCpu, threadCpuMs() - cpuBefore);
            longest = std::max(longest, took);
            slow += took > kSlowMs ? 1 : 0;
            pictures.expectedSize = sizes[i % 2];
            std::this_thread::sleep_until(before + kPace);
        }
        const Clock::time_point moved = Clock::now();
        std::this_thread::sleep_for(kAfter);
        sliding = false;
        if (gains)
            gains->join();
        if (refused)
            state.SkipWithError("a setter was refused");
        state.counters["setter_max_ms"] = longest;
        state.counters["setters_over_5ms"] = slow;
        state.counters["setter_max_cpu_ms"] = mostCpu;
        state.counters["gain_max_ms"] = gainLongest;
        state.counters["longest_gap_ms"] = pictures.times.longestGapMs(start, Clock::now());
        state.counters["pictures_per_s"] = pictures.times.rate(start, moved);
        state.counters["stale_pictures"] = pictures.stale.load();
        state.counters["restarts"] = board->boardThreadsStarted() - runsBefore;
    }
    pictures.expectedSize = 0;
    lumboStopImage();
}

BENCHMARK(depthSlider)
    ->Name("depth_slider")
    ->ArgsProduct({{LUMBO_MODE_B, LUMBO_MODE_COLOR}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace depth_slider_bench
