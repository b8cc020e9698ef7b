// ASRFilter::applyFilter on B frames of 256 x 1024, 600 x 800 and 1024 x 768
// samples, classic and new pipeline, one thread; OpenCV's bilateralFilter
// (d = 9) on the same frames as a familiar reference. Prints ms per frame,
// frames/s and ns per sample, then the ratio of the two; and where the time
// of a 600 x 800 frame goes, stage by stage.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "adaptfilt/ASRFilter.h"

#ifdef KVZ_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

// Times ASRFilter, and OpenCV's bilateral filter where it is built in, on synthetic frames, and
// keeps tallies of its own beside the benchmark library's output. Each benchmark builds its frame,
// runs the filter once to warm up, then stores its times in a map that lives as long as the
// program. Once the runs are over, main prints two tables from those maps. The ratio table finds
// its entries by text, so the keys built by the benchmarks and those put together for printing
// must agree to the letter.
struct Frame {
    int width;
    int height;
};

// Benchmarks take their frame as an index into this array. The stage run and the heading
// printStages gives it both use index 1, so reordering the entries changes the frame whose stages
// are timed.
constexpr Frame kFrames[] = {{256, 1024}, {600, 800}, {1024, 768}};

// The fixed seed gives the same pixels for the same size on every call, so the methods are
// compared on equal input.
std::vector<unsigned char> speckleFrame(int w, int h)
{
    std::mt19937 rng(7);
    std::exponential_distribution<double> speckle(1.0);
    std::vector<unsigned char> image(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Tissue lies between 20 and 120 and the speckle factor is at least 0.5, so no value
            // falls below 10 and only the top needs a limit: tissue 120 with a draw of 4 gives 120
            // * 2.5 = 300, stored as 255.
            const double tissue = 70.0 + 50.0 * std::sin(0.05 * x) * std::cos(0.02 * y);
            image[static_cast<std::size_t>(y) * w + x] =
                static_cast<unsigned char>(std::min(255.0, tissue * (0.5 + 0.5 * speckle(rng))));
        }
    return image;
}

// Mean ms per frame, by "<frame> <method>", for the closing ratio table.
std::map<std::string, double>& results()
{
    static std::map<std::string, double> r;
    return r;
}

std::string frameName(const Frame& f)
{
    return std::to_string(f.width) + "x" + std::to_string(f.height);
}

template <typename F>
void measure(benchmark::State& state, const std::string& key, F run)
{
    run();  // the first call sizes the work pool
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        run();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // The library may call a benchmark several times with growing iteration counts. Plain
    // assignment keeps the mean of the last call instead of mixing in the short trial runs.
    results()[key] = ms / static_cast<double>(state.iterations());
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}

void filterFrame(ASRFilter& filter, const Frame& frame, bool newPipeline,
                 const std::vector<unsigned char>& src, std::vector<unsigned char>& dst)
{
    // The two calls agree in their first fourteen arguments; the fifteenth, 1 or 0, is the first
    // to differ.
    if (newPipeline)
        filter.applyFilter(src.data(), dst.data(), frame.width, frame.height, 28, 32, 1, 20, 10, 0,
                           0, 0, 0, 0, 1, 0, 0, 50, 46, 0, 20, 30, 5, 2, 10, 10);
    else
        filter.applyFilter(src.data(), dst.data(), frame.width, frame.height, 28, 32, 1, 20, 10, 0,
                           0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 2, 3, 7, 1, 1, 1);
    benchmark::DoNotOptimize(dst.data());
}

const char* pipelineName(bool newPipeline) { return newPipeline ? "new" : "classic"; }

void BM_ASRFilter(benchmark::State& state)
{
    const Frame frame = kFrames[state.range(0)];
    const bool newPipeline = state.range(1) != 0;
    const auto src = speckleFrame(frame.width, frame.height);
    std::vector<unsigned char> dst(src.size());
    ASRFilter::setEnabled(true);
    ASRFilter filter;
    // Gives keys such as "600x800 new", the form printRatios looks up.
    const std::string key = frameName(frame) + " " + pipelineName(newPipeline);
    state.SetLabel(key);
    measure(state, key, [&] { filterFrame(filter, frame, newPipeline, src, dst); });
}
BENCHMARK(BM_ASRFilter)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

// Total ms per stage, in the order the stages first finished, and the frames
// they add up over.
struct StageTimes {
    std::vector<std::pair<std::string, double>> ms;
    std::chrono::steady_clock::time_point last;
    long frames = 0;

    // Charges a stage with the time since the previous one finished: with `last` at 0 ms, reports
    // at 2 ms and 5 ms add 2 ms to the first stage and 3 ms to the second. A stage reported more
    // than once adds up under its one name.
    static void done(void* context, const char* stage)
    {
        auto& t = *static_cast<StageTimes*>(context);
        const auto now = std::chrono::steady_clock::now();
        const double ms = std::chrono::duration<double, std::milli>(now - t.last).count();
        t.last = now;
        // A scan over a vector keeps the stages in the order they first finished, where a map
        // would sort them by name.
        for (auto& [name, total] : t.ms)
            if (name == stage) {
                total += ms;
                return;
            }
        t.ms.emplace_back(stage, ms);
    }
};

std::map<std::string, StageTimes>& stageResults()
{
    static std::map<std::string, StageTimes> r;
    return r;
}

// The same frames with the time of each stage taken apart.
void BM_ASRFilterStages(benchmark::State& state)
{
    const Frame frame = kFrames[1];
    const bool newPipeline = state.range(0) != 0;
    const auto src = speckleFrame(frame.width, frame.height);
    std::vector<unsigned char> dst(src.size());
    ASRFilter::setEnabled(true);
    ASRFilter filter;
    filterFrame(filter, frame, newPipeline, src, dst);  // sizes the work pool
    StageTimes times;
    // Set only after the warm-up, so that sizing the pool is charged to no stage. The filter is
    // given the address of a local, which must outlive the calls below.
    filter.setStageListener(&StageTimes::done, &times);
    state.SetLabel(frameName(frame) + " " + pipelineName(newPipeline) + " by stage");
    for (auto _ : state) {
        // Restarts the stage clock for each frame; otherwise the first stage would also be charged
        // with what ran since the last report of the frame before.
        times.last = std::chrono::steady_clock::now();
        filterFrame(filter, frame, newPipeline, src, dst);
        ++times.frames;
    }
    stageResults()[pipelineName(newPipeline)] = times;
}
BENCHMARK(BM_ASRFilterStages)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef KVZ_HAVE_OPENCV
void BM_OpenCVBilateral(benchmark::State& state)
{
    // One thread, to match the filter it is set against.
    cv::setNumThreads(1);
    const Frame frame = kFrames[state.range(0)];
    auto src = speckleFrame(frame.width, frame.height);
    // The Mat takes rows before columns and wraps the pixels without copying them, so `src` must
    // stay alive and unresized.
    const cv::Mat in(frame.height, frame.width, CV_8UC1, src.data());
    cv::Mat out;
    state.SetLabel(frameName(frame) + " bilateral d=9");
    measure(state, frameName(frame) + " opencv", [&] {
        cv::bilateralFilter(in, out, 9, 50.0, 9.0);
        benchmark::DoNotOptimize(out.data);
    });
}
BENCHMARK(BM_OpenCVBilateral)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

void printRatios()
{
    std::printf("\n%-10s %-8s %10s %10s %10s %12s\n", "frame", "pipeline", "ms/frame", "frames/s",
                "ns/sample", "OpenCV ratio");
    for (const Frame& f : kFrames) {
        const std::string name = frameName(f);
        const auto reference = results().find(name + " opencv");
        for (const char* pipeline : {"classic", "new"}) {
            // A benchmark left out by a command line filter has no entry, and its row is dropped;
            // without the OpenCV entry only the ratio column stays empty.
            const auto it = results().find(name + " " + pipeline);
            if (it == results().end())
                continue;
            const double samples = static_cast<double>(f.width) * f.height;
            // For example, 4.8 ms on 600 x 800 is 208.3 frames/s, and 4.8e6 ns over 480,000
            // samples is 10 ns per sample.
            std::printf("%-10s %-8s %10.2f %10.1f %10.2f", name.c_str(), pipeline, it->second,
                        1000.0 / it->second, it->second * 1e6 / samples);
            if (reference != results().end())
                std::printf(" %11.2fx", reference->second / it->second);  // > 1: we are faster
            std::printf("\n");
        }
    }
}

void printStages()
{
    for (const auto& [pipeline, times] : stageResults()) {
        // Guards the division by the frame count below.
        if (times.frames == 0)
            continue;
        std::printf("\n%s pipeline, %s, ms per stage\n", pipeline.c_str(),
                    frameName(kFrames[1]).c_str());
        double sum = 0.0;
        for (const auto& [stage, ms] : times.ms) {
            const double perFrame = ms / static_cast<double>(times.frames);
            sum += perFrame;
            std::printf("  %-20s %8.3f\n", stage.c_str(), perFrame);
        }
        std::printf("  %-20s %8.3f\n", "total", sum);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatios();
    printStages();
    return 0;
}
