// A slider moved at a hand's pace while imaging: 100 moves 20 ms apart
// (2 s), the value stepping up and down over the parameter's span. Per
// parameter: the pictures a second while the display stands still and
// while the slider moves (and their share), the longest and the mean time
// of a move, the most processor time a move took on its own thread (a move
// far longer than that waited for a core or a lock), the longest wait
// without a picture from the first move until 500 ms after the last, and
// how often imaging was restarted. Goals: a gain
// that reaches only the running board (the gain offset, the gain curve, the
// amplifier gain) at most 2 ms a move and 90 % of the still rate or more; a
// parameter nothing acts on at most 1 ms and no restart; the depth a picture
// at least every 250 ms.
//   bench_lumbo --benchmark_filter=slider

#include "PictureTimes.h"
#include "ShippedSdk.h"

#include "kvz_driver/KvzDriverFactory.h"
#include "simulators/PciSimulatedBoard.h"

#include "lumbo/lumbo.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include <time.h>

namespace {

using Clock = PictureTimes::Clock;

constexpr int kSliderMoves = 100;
constexpr auto kSliderPace = std::chrono::milliseconds(20);
constexpr auto kStillSpan = std::chrono::seconds(2);
constexpr auto kSliderAfter = std::chrono::milliseconds(500);

struct Slider {
    int mode;
    const char* name;
    // A curve's start level moves (lumboSetParamC), else the integer.
    bool curve;
    int low;
    int high;
};

constexpr Slider kSliders[] = {
    {LUMBO_MODE_B, "Gain V Offset", false, 0, 600},
    {LUMBO_MODE_B, "B Analog TGC", true, 0, 100},
    {LUMBO_MODE_B, "B VCA Amplification", false, 0, 7},
    {LUMBO_MODE_B, "Color Gain", false, 0, 2000},
    {LUMBO_MODE_COLOR, "Color Gain", false, 0, 2000},
    {LUMBO_MODE_B, "b-depth", false, 40, 120},
    {LUMBO_MODE_COLOR, "b-depth", false, 40, 120},
};

// The slider's value at a move: a step of a fiftieth of the span (at least
// one), up to the top and down again, over and over.
int sliderValue(const Slider& slider, int move)
{
    const int span = slider.high - slider.low;
    const int stride = std::max(1, span / (kSliderMoves / 2));
    const int at = (move + 1) * stride % (2 * span);
    return slider.low + (at <= span ? at : 2 * span - at);
}

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

bool moveSlider(const Slider& slider, int value, const int* curve)
{
    if (slider.curve)
        return lumboSetParamC(slider.name, value, curve[1], curve[2], curve[3]) == 1;
    return lumboSetParamI(slider.name, value) == 1;
}

void slider(benchmark::State& state)
{
    const Slider& slider = kSliders[state.range(0)];
    const int width = static_cast<int>(state.range(1));
    state.SetLabel(std::string(slider.name) + (slider.mode == LUMBO_MODE_COLOR ? " (colour)" : " (B)"));
    ShippedSdk sdk;
    PictureTimes pictures;
    // The still rate is taken after the late first pictures of the start.
    if (!sdk.image(state, slider.mode, width, width * 3 / 4, PictureTimes::onPicture, &pictures))
        return;
    int curve[4] = {};
    if (slider.curve && !lumboGetParamC(slider.name, curve)) {
        state.SkipWithError("no such curve");
        return;
    }
    const auto board = KvzDriverFactory::defaultBoard();
    for (auto _ : state) {
        const Clock::time_point stillFrom = Clock::now();
        std::this_thread::sleep_for(kStillSpan);
        const Clock::time_point start = Clock::now();
        const double still = pictures.rate(stillFrom, start);
        const unsigned runsBefore = board ? board->boardThreadsStarted() : 0;
        double longest = 0;
        double mostCpu = 0;
        double total = 0;
        bool refused = false;
        for (int i = 0; i < kSliderMoves; ++i) {
            if (i > 0 && sliderValue(slider, i) == sliderValue(slider, i - 1)) {
                state.SkipWithError("a move would leave the value as it is");
                break;
            }
            const double cpuBefore = threadCpuMs();
            const Clock::time_point before = Clock::now();
            refused = !moveSlider(slider, sliderValue(slider, i), curve) || refused;
            const double took = std::chrono::duration<double, std::milli>(Clock::now() - before).count();
            mostCpu = std::max(mostCpu, threadCpuMs() - cpuBefore);
            longest = std::max(longest, took);
            total += took;
            std::this_thread::sleep_until(before + kSliderPace);
        }
        const Clock::time_point moved = Clock::now();
        std::this_thread::sleep_for(kSliderAfter);
        const Clock::time_point end = Clock::now();
        if (refused)
            state.SkipWithError("a move was refused");
        const double moving = pictures.rate(start, moved);
        state.counters["still_fps"] = still;
        state.counters["moving_fps"] = moving;
        state.counters["share_%"] = still > 0 ? 100.0 * moving / still : 0.0;
        state.counters["move_max_ms"] = longest;
        state.counters["move_mean_ms"] = total / kSliderMoves;
        state.counters["move_max_cpu_ms"] = mostCpu;
        state.counters["longest_gap_ms"] = pictures.longestGapMs(start, end);
        state.counters["restarts"] = board ? board->boardThreadsStarted() - runsBefore : -1;
    }
    lumboStopImage();
}

BENCHMARK(slider)
    ->Name("slider/parameter")
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {320, 640}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace
