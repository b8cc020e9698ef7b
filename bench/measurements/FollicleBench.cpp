// The follicle boundary engine on a 640 x 480 frame of exponential speckle
// (mean 140) with a dark disc (20 ± 5) of radius 80 px: (a) the first seed on
// a new frame (fuzzy grow prepared, map grown, thresholded, edges, tracker),
// (b) a new seed on the same frame, (c) one fine-tune step from the stored
// map and (d) the generic path on live frames (speckle filtering included),
// each with its main stage's share of the time; against OpenCV's GaussianBlur,
// floodFill from the seed, findContours and fitEllipse on the same frame.
// Goals: (a) under 400 ms, (b) 250 ms, (c) 30 ms, (d) 100 ms per frame.

#include "Measurements/CAutoTraceComputeEngineFollicle.h"
#include "Measurements/CFuzzyRegionGrow.h"
#include "adaptfilt/ASRFilter.h"
#include "sysutil/kvzPath.h"

#include <benchmark/benchmark.h>

#if KVZ_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kFollicleWidth = 640;
constexpr int kFollicleHeight = 480;
const UPoint kFollicleSeed(320, 240);

std::vector<unsigned char> follicleFrame(unsigned seed)
{
    std::vector<unsigned char> image(std::size_t(kFollicleWidth) * kFollicleHeight);
    std::mt19937 random(seed);
    std::exponential_distribution<double> speckle(1.0 / 140);
    std::uniform_int_distribution<int> dark(15, 25);
    for (int y = 0; y < kFollicleHeight; ++y)
        for (int x = 0; x < kFollicleWidth; ++x)
            image[std::size_t(y) * kFollicleWidth + x] = static_cast<unsigned char>(
                std::hypot(x - 320, y - 240) <= 80 ? dark(random) : std::min(255.0, speckle(random)));
    return image;
}

// The engine's lookup folder of its own and a scan mask over the whole frame.
struct FollicleBenchFolder {
    FollicleBenchFolder()
        : path(std::filesystem::temp_directory_path() / ("kvz-bench-follicle-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(path);
        kvzPath::setPath(kvzPath::AutoFollicleLUT, path.wstring());
        const std::vector<unsigned char> mask(std::size_t(kFollicleWidth) * kFollicleHeight, 255);
        CAutoTraceComputeEngine::SetImageMask(mask.data(), kFollicleWidth, kFollicleHeight);
    }
    ~FollicleBenchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

const Gdiplus::Rect kFollicleRect{0, 0, kFollicleWidth, kFollicleHeight};

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int seedWindowSum(const std::vector<unsigned char>& frame)
{
    int sum = 0;
    for (int y = kFollicleSeed.y - 3; y <= kFollicleSeed.y + 3; ++y)
        for (int x = kFollicleSeed.x - 3; x <= kFollicleSeed.x + 3; ++x)
            sum += frame[std::size_t(y) * kFollicleWidth + x];
    return sum;
}

// An engine that has traced the disc once from its centre: the lookup table
// is on disk (as for a live stream), the map with its thresholds is stored.
struct FollicleBenchTraced {
    FollicleBenchTraced() : frame(follicleFrame(17))
    {
        engine.ResetInputImg(frame.data(), kFollicleRect);
        engine.ResetSeed(kFollicleSeed, 0, 0);
        engine.CalcOutputBoundaryFuzzyMethod(boundary, map);
    }
    FollicleBenchFolder folder;
    std::vector<unsigned char> frame;
    CAutoTraceComputeEngineFollicle engine;
    CAutoTraceComputeEngineFollicle::FuzzyConnectedMap map;
    std::vector<UPoint> boundary;
};

void followFirstSeed(benchmark::State& state)
{
    FollicleBenchTraced traced;
    auto& [folder, frame, engine, map, boundary] = traced;
    double prepared = 0, total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        engine.ResetInputImg(frame.data(), kFollicleRect);
        engine.ResetSeed(kFollicleSeed, 0, 0);
        // What the fuzzy path does first on a new frame, timed apart.
        engine.PostProcessInputImage(seedWindowSum(frame));
        prepared += secondsSince(start);
        boundary.clear();
        engine.CalcOutputBoundaryFuzzyMethod(boundary, map);
        total += secondsSince(start);
        benchmark::DoNotOptimize(boundary.data());
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["fuzzy prep %"] = 100 * prepared / total;
    state.counters["points"] = double(boundary.size());
}
BENCHMARK(followFirstSeed)->Name("ours/follicle first seed")->Unit(benchmark::kMillisecond)->UseRealTime();

void followNewSeed(benchmark::State& state)
{
    FollicleBenchTraced traced;
    auto& [folder, frame, engine, map, boundary] = traced;
    // The map growth alone on a grow prepared with the same frame.
    CFuzzyRegionGrow grow;
    const std::vector<unsigned char> mask(frame.size(), 255);
    grow.initFuzzyRegionGrow(frame.data(), mask.data(), kFollicleWidth, kFollicleHeight);
    const UPoint seeds[2] = {kFollicleSeed, UPoint(kFollicleSeed.x + 20, kFollicleSeed.y)};
    double growing = 0, total = 0;
    int n = 0;
    for (auto _ : state) {
        const UPoint seed = seeds[n++ % 2];
        const auto start = std::chrono::steady_clock::now();
        engine.ResetSeed(seed, 0, 0);
        boundary.clear();
        engine.CalcOutputBoundaryFuzzyMethod(boundary, map);
        total += secondsSince(start);
        state.PauseTiming();
        const auto grown = std::chrono::steady_clock::now();
        grow.ConstructFuzzyConnectednessMap(UPoint(seed.x / 4, seed.y / 4));
        growing += secondsSince(grown);
        state.ResumeTiming();
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["map growth %"] = 100 * growing / total;
}
BENCHMARK(followNewSeed)->Name("ours/follicle new seed")->Unit(benchmark::kMillisecond)->UseRealTime();

void followFineTune(benchmark::State& state)
{
    FollicleBenchTraced traced;
    auto& [folder, frame, engine, map, boundary] = traced;
    if (map.thresholds.empty()) {
        state.SkipWithError("no thresholds");
        return;
    }
    std::size_t level = 0;
    for (auto _ : state) {
        boundary.clear();
        engine.ChooseOutputBoundary(boundary, map.map, map.width, map.height,
                                    map.thresholds[level++ % map.thresholds.size()], kFollicleSeed);
        benchmark::DoNotOptimize(boundary.data());
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(followFineTune)->Name("ours/follicle fine tune")->Unit(benchmark::kMillisecond)->UseRealTime();

void followGeneric(benchmark::State& state)
{
    const FollicleBenchFolder folder;
    const std::vector<unsigned char> frames[2] = {follicleFrame(17), follicleFrame(18)};
    CAutoTraceComputeEngineFollicle engine;
    ASRFilter filter;
    std::vector<unsigned char> filtered(frames[0].size());
    std::vector<UPoint> boundary;
    double filtering = 0, total = 0;
    int n = 0;
    for (auto _ : state) {
        const std::vector<unsigned char>& frame = frames[n++ % 2];
        const auto start = std::chrono::steady_clock::now();
        engine.ResetInputImg(frame.data(), kFollicleRect);
        engine.ResetSeed(kFollicleSeed, 0, 0);
        engine.CalcOutputBoundary(boundary);
        total += secondsSince(start);
        benchmark::DoNotOptimize(boundary.data());
        // The two speckle filterings of the frame, as the engine runs them.
        state.PauseTiming();
        const auto filterStart = std::chrono::steady_clock::now();
        static constexpr int kSettings[2][5] = {{10, 10, 5, 10, 80}, {80, 0, 8, 57, 1}};
        for (const auto& s : kSettings)
            filter.applyFilter(frame.data(), filtered.data(), kFollicleWidth, kFollicleHeight, s[0], s[1], s[2], s[3],
                               s[4], 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 2, 3, 7, 1, 1, 1);
        filtering += secondsSince(filterStart);
        state.ResumeTiming();
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["speckle filter %"] = 100 * filtering / total;
    state.counters["points"] = double(boundary.size());
}
BENCHMARK(followGeneric)->Name("ours/follicle generic")->Unit(benchmark::kMillisecond)->UseRealTime();

#if KVZ_HAVE_OPENCV
// Smoothing, a fixed-range flood fill from the seed, the fill's outline and
// an ellipse fitted to it: the familiar cost of one dark-region outline.
void openCvFollicle(benchmark::State& state)
{
    const std::vector<unsigned char> frame = follicleFrame(17);
    const cv::Mat image(kFollicleHeight, kFollicleWidth, CV_8UC1, const_cast<unsigned char*>(frame.data()));
    cv::Mat smooth, mask;
    for (auto _ : state) {
        cv::GaussianBlur(image, smooth, cv::Size(5, 5), 1.5);
        mask = cv::Mat::zeros(kFollicleHeight + 2, kFollicleWidth + 2, CV_8UC1);
        cv::floodFill(smooth, mask, cv::Point(kFollicleSeed.x, kFollicleSeed.y), cv::Scalar(255), nullptr,
                      cv::Scalar(20), cv::Scalar(20), 4 | cv::FLOODFILL_MASK_ONLY | (255 << 8));
        std::vector<std::vector<cv::Point>> contours;
        cv::findContours(mask, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
        const auto largest = std::max_element(contours.begin(), contours.end(),
                                              [](const auto& a, const auto& b) { return a.size() < b.size(); });
        if (largest != contours.end() && largest->size() >= 5)
            benchmark::DoNotOptimize(cv::fitEllipse(*largest));
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(openCvFollicle)->Name("reference/follicle first seed")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(openCvFollicle)->Name("reference/follicle new seed")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(openCvFollicle)->Name("reference/follicle fine tune")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(openCvFollicle)->Name("reference/follicle generic")->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

} // namespace
