// What a program sees of a depth change while B images.
// depth/single: twelve changes, each left alone until twelve pictures have
// come: the pictures of the board's run before the change told after the
// setter returned (goal 0), and the time from the change to the first
// picture of the new depth (goal: within 150 ms).
// depth/slider_with_poller: the depth every 20 ms for 6 s, a second thread
// fetching the picture every 33 ms as a GUI's timer does: the display
// callback's pictures and their longest gap, the polls that gave a picture
// and their longest gap (goal: a picture at least every 250 ms), and the
// board's restarts.
//   bench_lumbo --benchmark_filter=depth

#include "ShippedSdk.h"

#include "kvz_driver/KvzDriverFactory.h"
#include "simulators/PciSimulatedBoard.h"

#include "lumbo/lumbo.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

// Named: the benchmarks of this folder build in one unit.
namespace depth_change_bench {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 320;
constexpr int kHeight = 240;

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The longest stretch of [from, to] without one of the times.
double longestGapMs(const std::vector<Clock::time_point>& times, Clock::time_point from, Clock::time_point to)
{
    Clock::time_point last = from;
    double longest = 0;
    for (const Clock::time_point t : times) {
        if (t < from || t > to)
            continue;
        longest = std::max(longest, msBetween(last, t));
        last = t;
    }
    return std::max(longest, msBetween(last, to));
}

// Each picture's time and the board's run it came in.
struct Pictures {
    const simulators::PciSimulatedBoard* board = nullptr;
    std::mutex mutex;
    std::vector<Clock::time_point> times;
    std::vector<std::uint32_t> runs;

    static void onPicture(void* user, int, int)
    {
        auto& pictures = *static_cast<Pictures*>(user);
        const std::uint32_t run = pictures.board->boardThreadsStarted();
        const std::lock_guard lock(pictures.mutex);
        pictures.times.push_back(Clock::now());
        pictures.runs.push_back(run);
    }
    std::size_t count()
    {
        const std::lock_guard lock(mutex);
        return times.size();
    }
};

// B imaging on the shipped SDK; false (the benchmark skipped) when it does not.
bool imageB(benchmark::State& state, const ShippedSdk& sdk, Pictures& pictures)
{
    pictures.board = KvzDriverFactory::defaultBoard().get();
    if (!pictures.board) {
        state.SkipWithError("the SDK did not start");
        return false;
    }
    return sdk.image(state, LUMBO_MODE_B, kWidth, kHeight, Pictures::onPicture, &pictures);
}

void single(benchmark::State& state)
{
    ShippedSdk sdk;
    Pictures pictures;
    if (!imageB(state, sdk, pictures))
        return;
    constexpr int kChanges = 12;
    for (auto _ : state) {
        int old = 0;
        double longest = 0;
        double total = 0;
        for (int i = 0; i < kChanges; ++i) {
            const std::uint32_t run = pictures.board->boardThreadsStarted();
            const Clock::time_point changed = Clock::now();
            lumboSetParamI("b-depth", i % 2 ? 40 : 80);
            const Clock::time_point returned = Clock::now();
            const std::size_t before = pictures.count();
            while (pictures.count() < before + 12 && Clock::now() < returned + std::chrono::seconds(5))
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const std::lock_guard lock(pictures.mutex);
            double first = -1;
            for (std::size_t k = 0; k < pictures.times.size(); ++k) {
                if (pictures.times[k] < returned)
                    continue;
                if (pictures.runs[k] == run)
                    ++old;
                else if (first < 0)
                    first = msBetween(changed, pictures.times[k]);
            }
            longest = std::max(longest, first);
            total += first;
        }
        state.counters["old_pictures"] = old;
        state.counters["first_new_max_ms"] = longest;
        state.counters["first_new_mean_ms"] = total / kChanges;
    }
    lumboStopImage();
}

void sliderWithPoller(benchmark::State& state)
{
    ShippedSdk sdk;
    Pictures pictures;
    if (!imageB(state, sdk, pictures))
        return;
    for (auto _ : state) {
        const std::uint32_t runsBefore = pictures.board->boardThreadsStarted();
        std::atomic<bool> sliding{true};
        std::vector<Clock::time_point> fetched;
        long polls = 0;
        std::thread poller([&] {
            std::vector<unsigned char> grey(std::size_t(kWidth) * kHeight);
            while (sliding) {
                void* buffer = grey.data();
                ++polls;
                if (lumboGetBwImage(0, &buffer, 0))
                    fetched.push_back(Clock::now());
                std::this_thread::sleep_for(std::chrono::milliseconds(33));
            }
        });
        const Clock::time_point start = Clock::now();
        for (int i = 0; Clock::now() < start + std::chrono::seconds(6); ++i) {
            lumboSetParamI("b-depth", 40 + 5 * (i % 9));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        const Clock::time_point end = Clock::now();
        sliding = false;
        poller.join();
        const std::lock_guard lock(pictures.mutex);
        state.counters["pictures_per_s"] =
            static_cast<double>(std::count_if(pictures.times.begin(), pictures.times.end(),
                                              [&](Clock::time_point t) { return t >= start && t <= end; })) /
            (msBetween(start, end) / 1000);
        state.counters["picture_gap_ms"] = longestGapMs(pictures.times, start, end);
        state.counters["polls"] = static_cast<double>(polls);
        state.counters["polls_with_picture"] = static_cast<double>(fetched.size());
        state.counters["poll_gap_ms"] = longestGapMs(fetched, start, end);
        state.counters["restarts"] = pictures.board->boardThreadsStarted() - runsBefore;
    }
    lumboStopImage();
}

BENCHMARK(single)->Name("depth/single")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(sliderWithPoller)->Name("depth/slider_with_poller")->Iterations(1)->Unit(benchmark::kSecond);

} // namespace depth_change_bench
