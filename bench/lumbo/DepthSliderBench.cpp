// A depth slider dragged back and forth between 60 and 100 mm, a change
// every 20 ms (300 changes, 6 s), on two cores, while imaging B or colour,
// starting from the shipped depth, a second thread moving the B gain offset
// between two values every 250 ms meanwhile.
//   depth_slider/<mode>/<setters>/<poller>/<busy>: one slider, or four
//   threads each dragging one; with `poller`, a thread polling the picture
//   every 10 ms as a researcher's program does, reading the display's size,
//   the frame rate and the microns per pixel at each poll; with `busy`, a
//   thread spinning on the same two cores all along.
// Per run: the longest time a depth setter and a gain setter took, how many
// depth setters took over 5 ms, the most processor time one took on its own
// thread (a setter far longer than that waited for a core), the longest
// wait without a picture from the first change until 500 ms after the
// last, the pictures of an acquisition laid out for another depth than the
// one set when they were told (goal 0; one slider only), how often imaging
// restarted, and for the poller its longest call and its longest wait for
// a new picture. Goals: every setter at most 5 ms on quiet cores, 16 ms
// beside the busy thread; the longest wait 200 ms in B, 250 ms in colour on
// quiet cores, 300 ms beside the busy thread.
//   depth_slider_stopped/<run before>: 100 depth changes 20 ms apart with
//   imaging stopped, before the first run or after a run; goal: every
//   setter at most 5 ms.
//   depth_slider_run_stop/<mover>: 20 starts and stops of B imaging, with
//   or without a thread moving the depth between 60 and 100 mm every 2 ms
//   all along: the longest and mean lumboRunImage and lumboStopImage
//   (goal: no slower with the mover than without).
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
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>
#include <time.h>

namespace depth_slider_bench {

using Clock = PictureTimes::Clock;

constexpr int kChanges = 300;
constexpr int kStoppedChanges = 100;
constexpr int kRunStops = 20;
constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr auto kPace = std::chrono::milliseconds(20);
constexpr auto kMoverPace = std::chrono::milliseconds(2);
constexpr auto kGainPace = std::chrono::milliseconds(250);
constexpr auto kPollPace = std::chrono::milliseconds(10);
constexpr auto kAfter = std::chrono::milliseconds(500);
constexpr int kDepths[] = {60, 100};
constexpr int kGains[] = {0, 40};
constexpr double kSlowMs = 5.0;

// Each picture's time, and those of a layout other than that of the depth
// as set: the callback reads the frame size of the acquisition its picture
// came from against that of the depth the last setter returned with.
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

// The frame size of the B block at that depth: a change is laid out as
// imaging starts once the changes have gone quiet.
int frameSizeAt(int depth)
{
    lumboSetParamI("b-depth", depth);
    lumboStopImage();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    lumboRunImage();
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
// process may run on (taskset picks them).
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

// The longest of the times a set of threads measured, and how many were slow.
struct Durations {
    std::mutex mutex;
    double longest = 0;
    double mostCpu = 0;
    double total = 0;
    int count = 0;
    int slow = 0;

    void add(double ms, double cpuMs = 0)
    {
        const std::lock_guard lock(mutex);
        longest = std::max(longest, ms);
        mostCpu = std::max(mostCpu, cpuMs);
        total += ms;
        ++count;
        slow += ms > kSlowMs ? 1 : 0;
    }
    double mean() const { return count ? total / count : 0.0; }
};

// A depth setter timed, with its processor time; false when refused.
bool timedDepth(int depth, Durations& durations)
{
    const double cpuBefore = threadCpuMs();
    const Clock::time_point before = Clock::now();
    const bool took = lumboSetParamI("b-depth", depth) == 1;
    durations.add(msSince(before), threadCpuMs() - cpuBefore);
    return took;
}

// Runs `body` on a thread of its own until the flag falls.
class Beside {
public:
    template <typename Body>
    Beside(const std::atomic<bool>& going, Body body)
        : m_thread([&going, body] {
              for (int i = 0; going; ++i)
                  body(i);
          })
    {
    }
    ~Beside() { m_thread.join(); }
    Beside(const Beside&) = delete;
    Beside& operator=(const Beside&) = delete;

private:
    std::thread m_thread;
};

// The poller of a researcher's program: the picture, then the display's
// geometry and the frame rate, every kPollPace. Its longest call, and when
// it fetched a picture it had not had.
struct Poller {
    Durations calls;
    std::vector<Clock::time_point> newPictures;
    int lastCounter = -1;
    std::vector<unsigned char> grey = std::vector<unsigned char>(std::size_t(kWidth) * kHeight);

    void poll()
    {
        const Clock::time_point before = Clock::now();
        void* buffer = grey.data();
        const bool fetched = lumboGetBwImage(0, &buffer, 0) == 1;
        const int counter = lumboGetCopiedFrameCounter();
        int width = 0;
        int height = 0;
        lumboGetDisplayDimensions(0, &width, &height);
        benchmark::DoNotOptimize(lumboGetFrameRate());
        lumboGetMicronsPerPixel(0, &width, &height);
        calls.add(msSince(before));
        if (fetched && counter != lastCounter)
            newPictures.push_back(Clock::now());
        lastCounter = counter;
        std::this_thread::sleep_until(before + kPollPace);
    }
    double longestWaitMs(Clock::time_point from, Clock::time_point to) const
    {
        Clock::time_point last = from;
        double longest = 0;
        for (const Clock::time_point t : newPictures)
            if (t >= from && t <= to) {
                longest = std::max(longest, std::chrono::duration<double, std::milli>(t - last).count());
                last = t;
            }
        return std::max(longest, std::chrono::duration<double, std::milli>(to - last).count());
    }
};

void depthSlider(benchmark::State& state)
{
    const int mode = static_cast<int>(state.range(0));
    const int setters = static_cast<int>(state.range(1));
    const bool polling = state.range(2) != 0;
    const bool busy = state.range(3) != 0;
    state.SetLabel(std::string(mode == LUMBO_MODE_COLOR ? "colour" : "B") + (setters > 1 ? ", 4 sliders" : "") +
                   (polling ? ", poller" : "") + (busy ? ", busy loop" : ""));
    pinToTwoCores();
    ShippedSdk sdk;
    SliderPictures pictures;
    const auto board = KvzDriverFactory::defaultBoard();
    if (!board) {
        state.SkipWithError("no simulated board");
        return;
    }
    if (!sdk.image(state, mode, kWidth, kHeight, SliderPictures::onPicture, &pictures))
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
        std::atomic<bool> going{true};
        std::atomic<bool> refused{false};
        Durations depthSetters;
        Durations gainSetters;
        Poller poller;
        const std::uint32_t runsBefore = board->boardThreadsStarted();
        const Clock::time_point start = Clock::now();
        Clock::time_point moved;
        {
            std::vector<std::unique_ptr<Beside>> beside;
            beside.push_back(std::make_unique<Beside>(going, [&](int i) {
                const Clock::time_point before = Clock::now();
                if (lumboSetParamI("Gain V Offset", kGains[i % 2]) != 1)
                    refused = true;
                gainSetters.add(msSince(before));
                std::this_thread::sleep_until(before + kGainPace);
            }));
            if (polling)
                beside.push_back(std::make_unique<Beside>(going, [&](int) { poller.poll(); }));
            if (busy)
                beside.push_back(std::make_unique<Beside>(going, [](int) {
                    for (unsigned spin = 0; spin < 100000; ++spin)
                        benchmark::DoNotOptimize(spin);
                }));
            std::vector<std::thread> others;
            for (int t = 1; t < setters; ++t)
                others.emplace_back([&, t] {
                    std::this_thread::sleep_for(kPace * t / setters);
                    for (int i = 0; i < kChanges; ++i) {
                        const Clock::time_point before = Clock::now();
                        if (!timedDepth(kDepths[(i + t) % 2], depthSetters))
                            refused = true;
                        std::this_thread::sleep_until(before + kPace);
                    }
                });
            for (int i = 0; i < kChanges; ++i) {
                const Clock::time_point before = Clock::now();
                // Only a picture told once the setter has returned need be
                // of the depth it set.
                pictures.expectedSize = 0;
                if (!timedDepth(kDepths[i % 2], depthSetters))
                    refused = true;
                // With several sliders the depth as set is whichever came last.
                pictures.expectedSize = setters == 1 ? sizes[i % 2] : 0;
                std::this_thread::sleep_until(before + kPace);
            }
            for (std::thread& other : others)
                other.join();
            moved = Clock::now();
            std::this_thread::sleep_for(kAfter);
            going = false;
        }
        const Clock::time_point end = Clock::now();
        if (refused)
            state.SkipWithError("a setter was refused");
        state.counters["setter_max_ms"] = depthSetters.longest;
        state.counters["setters_over_5ms"] = depthSetters.slow;
        state.counters["setter_max_cpu_ms"] = depthSetters.mostCpu;
        state.counters["gain_max_ms"] = gainSetters.longest;
        state.counters["longest_gap_ms"] = pictures.times.longestGapMs(start, end);
        state.counters["pictures_per_s"] = pictures.times.rate(start, moved);
        state.counters["stale_pictures"] = pictures.stale.load();
        state.counters["restarts"] = board->boardThreadsStarted() - runsBefore;
        if (polling) {
            state.counters["poll_max_ms"] = poller.calls.longest;
            state.counters["polled_gap_ms"] = poller.longestWaitMs(start, end);
        }
    }
    pictures.expectedSize = 0;
    lumboStopImage();
}

BENCHMARK(depthSlider)
    ->Name("depth_slider")
    ->ArgsProduct({{LUMBO_MODE_B, LUMBO_MODE_COLOR}, {1, 4}, {0, 1}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

void stoppedSlider(benchmark::State& state)
{
    const bool ranBefore = state.range(0) != 0;
    state.SetLabel(ranBefore ? "stopped after a run" : "before the first run");
    pinToTwoCores();
    ShippedSdk sdk;
    PictureTimes pictures;
    if (!sdk.ready() || !lumboInitMode(LUMBO_MODE_B) || !lumboSetDisplayDimensions(0, kWidth, kHeight)) {
        state.SkipWithError("the SDK did not start");
        return;
    }
    lumboSetDisplayCallback(0, PictureTimes::onPicture, &pictures);
    if (ranBefore && !sdk.image(state, LUMBO_MODE_B, kWidth, kHeight, PictureTimes::onPicture, &pictures))
        return;
    lumboStopImage();
    for (auto _ : state) {
        Durations setters;
        bool refused = false;
        for (int i = 0; i < kStoppedChanges; ++i) {
            const Clock::time_point before = Clock::now();
            refused = !timedDepth(kDepths[i % 2], setters) || refused;
            std::this_thread::sleep_until(before + kPace);
        }
        if (refused)
            state.SkipWithError("a setter was refused");
        state.counters["setter_max_ms"] = setters.longest;
        state.counters["setter_mean_ms"] = setters.mean();
        state.counters["setters_over_5ms"] = setters.slow;
    }
}

BENCHMARK(stoppedSlider)->Name("depth_slider_stopped")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

void runStop(benchmark::State& state)
{
    const bool mover = state.range(0) != 0;
    state.SetLabel(mover ? "depth moved every 2 ms" : "alone");
    pinToTwoCores();
    ShippedSdk sdk;
    PictureTimes pictures;
    if (!sdk.image(state, LUMBO_MODE_B, kWidth, kHeight, PictureTimes::onPicture, &pictures))
        return;
    for (auto _ : state) {
        Durations runs;
        Durations stops;
        Durations moves;
        std::atomic<bool> going{true};
        {
            std::unique_ptr<Beside> moving;
            if (mover)
                moving = std::make_unique<Beside>(going, [&](int i) {
                    const Clock::time_point before = Clock::now();
                    timedDepth(kDepths[i % 2], moves);
                    std::this_thread::sleep_until(before + kMoverPace);
                });
            for (int i = 0; i < kRunStops; ++i) {
                Clock::time_point before = Clock::now();
                lumboStopImage();
                stops.add(msSince(before));
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                before = Clock::now();
                lumboRunImage();
                runs.add(msSince(before));
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            going = false;
        }
        state.counters["run_max_ms"] = runs.longest;
        state.counters["run_mean_ms"] = runs.mean();
        state.counters["stop_max_ms"] = stops.longest;
        state.counters["stop_mean_ms"] = stops.mean();
        if (mover)
            state.counters["mover_max_ms"] = moves.longest;
    }
    lumboStopImage();
}

BENCHMARK(runStop)->Name("depth_slider_run_stop")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace depth_slider_bench
