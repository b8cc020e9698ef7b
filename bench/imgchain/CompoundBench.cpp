// Spatial compounding on the B-mode road: a cycle of five main angles
// (steered 0, +-5 and +-10 degrees; frames of 256 lines x 4096 RF samples,
// 1024 samples out) into an 800 x 600 convex image. The whole cycle runs
// with and without registration (method 2, search 2 x 1) and reports
// compounded frames/s, one frame per Process call. The stages report their
// time per frame: lines (envelope and grey map), conversion (one steered
// angle), registration (what one frame of the cycle registers: the middle
// frame all four others, the others themselves) and compounding (masking and
// the gain-weighted sum of five images). Registration and compounding run
// beside OpenCV on one thread: the same windows, texture test, offsets
// (cv::norm NORM_L1) and shift; cv::multiply of each image by its mask and
// cv::addWeighted into the sum.

#include "BenchRoad.h"
#include "imgchain/AngleRegistration.h"
#include "imgchain/CompoundProcessor.h"
#include "imgchain/GammaMap.h"
#include "imgchain/IQProcessor.h"
#include "vectormath/CVectormath.h"

#include <benchmark/benchmark.h>

#if defined(KVZ_BENCH_OPENCV)
#include <opencv2/core.hpp>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace
{
using namespace benchroad;

constexpr int kAngles = 5;
constexpr int kLateralSearch = 2;
constexpr int kAxialSearch = 1;

struct CompoundRoad
{
    Road road = roadOf(true);
    prmsScanConvertBxIq sc;
    prmsFilterBxIq filter;

    explicit CompoundRoad(bool registration)
    {
        static_cast<prmsScanConvert&>(sc) = road.sc;
        sc.m_numAngles = kAngles;
        sc.m_angles = {5000, 10000, 15000, 20000};
        static_cast<prmsFilterB&>(filter) = road.filter;
        filter.m_persistence = 0;
        filter.m_compoundMethod = registration ? 2 : 1;
        filter.m_lateralSearch = kLateralSearch;
        filter.m_axialSearch = kAxialSearch;
        filter.m_frameGain = {16, 16, 16, 16, 16};
    }
    int pixels() const { return road.width * road.height; }
};

// Coarse speckle over 50 dB: an echo level drawn anew every 64 RF samples,
// so that the angle images pass the registration's texture test (the plain
// noise frame of the B-mode road converts too smooth for it).
std::vector<std::int16_t> texturedRf()
{
    std::mt19937 random(5);
    std::uniform_real_distribution<double> level(1.5, 4.0);
    std::vector<std::int16_t> rf(std::size_t(kLines) * kRfSamples + 64);
    double echo = 0.0;
    for (std::size_t i = 0; i < rf.size(); ++i) {
        if (i % 64 == 0)
            echo = std::pow(10.0, level(random));
        rf[i] = std::int16_t(std::clamp(echo * std::cos(0.7 * double(i % kRfSamples)), -32000.0, 32000.0));
    }
    return rf;
}

void BM_Cycle(benchmark::State& state, bool registration)
{
    CompoundRoad r(registration);
    CompoundProcessor p;
    p.SetImageDimensions(r.road.width, r.road.height);
    p.SetProbe(&r.road.probe);
    p.SetScParamsBxIq(r.sc);
    p.SetRfIqParams(r.road.iq);
    p.SetFilterParamsBxIq(r.filter);
    p.SetMapCompressionParams(r.road.map);
    p.CalcAll();
    const auto rf = texturedRf();
    const auto* frame = reinterpret_cast<const std::uint8_t*>(rf.data());
    for (int k = 0; k < kAngles; ++k)
        if (!p.Process(frame, k, false))
            state.SkipWithError("frame refused");
    int angle = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(p.Process(frame, angle, false));
        angle = (angle + 1) % kAngles;
    }
    frames(state);
}

void BM_Lines(benchmark::State& state)
{
    Road r = roadOf(true);
    IQProcessor iq;
    iq.SetRfIqParams(r.iq);
    iq.Calculate();
    GammaMap map;
    map.Init(r.map.m_gamma, r.map.m_brightness, r.map.m_contrast, r.map.m_mapCenter, false);
    const auto rf = rfFrame();
    std::vector<std::uint8_t> lines(iq.OutputBytes(kLines));
    for (auto _ : state) {
        benchmark::DoNotOptimize(iq.Process16Bits(rf.data(), lines.data(), kLines, 0, false));
        map.Apply(lines.data(), kLines * kSamples);
        benchmark::ClobberMemory();
    }
    frames(state);
}

void BM_SteeredConversion(benchmark::State& state)
{
    Road r = roadOf(true);
    r.sc.m_deviationAngle = 10000;
    convertFrames(state, r);
}

// Five speckle-like images: the middle one, and the others the middle one
// moved by offsets inside the search range, so that every registration
// finds its offset and shifts, as with real frames.
std::array<std::vector<std::uint8_t>, kAngles> angleImages(int width, int height)
{
    std::mt19937 random(11);
    std::uniform_int_distribution<int> grey(20, 230);
    const std::size_t size = std::size_t(width) * std::size_t(height);
    std::vector<std::uint8_t> middle(size);
    for (auto& v : middle)
        v = std::uint8_t(grey(random));
    const int offsets[kAngles][2] = {{1, 0}, {-1, -1}, {0, 0}, {-2, 0}, {0, 1}};
    std::array<std::vector<std::uint8_t>, kAngles> images;
    for (int k = 0; k < kAngles; ++k) {
        auto& image = images[std::size_t(k)];
        image.resize(size);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image[std::size_t(y) * width + x] = middle[std::size_t((y + offsets[k][1] + height) % height) * width +
                                                           std::size_t((x + offsets[k][0] + width) % width)];
    }
    return images;
}

void BM_Registration(benchmark::State& state)
{
    const CompoundRoad r(true);
    const auto pristine = angleImages(r.road.width, r.road.height);
    auto images = pristine;
    std::array<std::uint8_t*, kAngles> pointers{};
    for (int k = 0; k < kAngles; ++k)
        pointers[std::size_t(k)] = images[std::size_t(k)].data();
    AngleRegistration registration;
    registration.SetImageDimensions(r.road.width, r.road.height);
    registration.SetSearch(kLateralSearch, kAxialSearch);
    int current = 0;
    for (auto _ : state) {
        state.PauseTiming();
        images = pristine;
        state.ResumeTiming();
        benchmark::DoNotOptimize(registration.RegisterAngles(pointers.data(), kAngles, current));
        current = (current + 1) % kAngles;
    }
    frames(state);
}

// Blanking-like masks: weights that add up to 256 over the five angles.
std::array<std::vector<std::uint16_t>, kAngles> masks(std::size_t size)
{
    std::array<std::vector<std::uint16_t>, kAngles> out;
    for (auto& mask : out)
        mask.assign(size, 256 / kAngles);
    return out;
}

void BM_Compounding(benchmark::State& state)
{
    const CompoundRoad r(false);
    const std::size_t n = std::size_t(r.pixels());
    const auto images = angleImages(r.road.width, r.road.height);
    const auto weights = masks(n);
    std::array<std::vector<std::uint8_t>, kAngles> masked;
    std::array<const unsigned char*, kAngles> sources{};
    std::array<unsigned short, kAngles> gains{};
    for (int k = 0; k < kAngles; ++k) {
        masked[std::size_t(k)].resize(n);
        sources[std::size_t(k)] = masked[std::size_t(k)].data();
        gains[std::size_t(k)] = 16;
    }
    std::vector<std::uint8_t> out(n);
    for (auto _ : state) {
        for (int k = 0; k < kAngles; ++k)
            CVectormath::ApplyDivisorMask(masked[std::size_t(k)].data(), images[std::size_t(k)].data(),
                                          weights[std::size_t(k)].data(), int(n));
        CVectormath::MaskAverageWithDifferentDivisors(out.data(), sources.data(), kAngles, int(n), gains.data());
        benchmark::ClobberMemory();
    }
    frames(state);
}

#if defined(KVZ_BENCH_OPENCV)
// The registration of one image with OpenCV: texture test of the window
// (mean and variance), cv::norm NORM_L1 over the same offsets, first
// smallest kept, and the same shift through a copy.
struct ReferenceRegistration
{
    cv::Rect window;
    cv::Mat temp;

    static bool textured(const cv::Mat& w)
    {
        cv::Scalar mean, deviation;
        cv::meanStdDev(w, mean, deviation);
        return mean[0] > 9 && deviation[0] * deviation[0] / mean[0] > 3;
    }

    void registerImage(cv::Mat& moving, const cv::Mat& reference)
    {
        const cv::Mat own = moving(window);
        if (!textured(own))
            return;
        double best = std::numeric_limits<double>::max();
        cv::Point offset;
        bool first = true;
        for (int dx = -kLateralSearch; dx < kLateralSearch; ++dx)
            for (int dy = -kAxialSearch; dy < kAxialSearch; ++dy) {
                const cv::Mat candidate = reference(window + cv::Point(dx, dy));
                if (first && !textured(candidate))
                    return;
                first = false;
                const double sad = cv::norm(own, candidate, cv::NORM_L1);
                if (sad < best) {
                    best = sad;
                    offset = {dx, dy};
                }
            }
        if (offset == cv::Point())
            return;
        moving.copyTo(temp);
        const cv::Rect all(0, 0, moving.cols, moving.rows);
        // As ShiftImage by minus the offset: pixel p takes p - offset of the copy.
        const cv::Rect target = all & (all + offset);
        temp(target - offset).copyTo(moving(target));
    }
};

void BM_RegistrationReference(benchmark::State& state)
{
    cv::setNumThreads(1);
    const CompoundRoad r(true);
    const auto pristine = angleImages(r.road.width, r.road.height);
    auto images = pristine;
    std::vector<cv::Mat> mats;
    for (auto& image : images)
        mats.emplace_back(r.road.height, r.road.width, CV_8U, image.data());
    ReferenceRegistration reg;
    const int w = r.road.width / 4, h = r.road.height / 4;
    reg.window = cv::Rect(r.road.width / 2 - w / 2, r.road.height / 2 - h / 2, w, h);
    const int middle = kAngles / 2;
    int current = 0;
    for (auto _ : state) {
        state.PauseTiming();
        images = pristine;
        state.ResumeTiming();
        for (int k = 0; k < kAngles; ++k)
            if (current == middle ? k != middle : k == current)
                reg.registerImage(mats[std::size_t(k)], mats[std::size_t(middle)]);
        current = (current + 1) % kAngles;
        benchmark::ClobberMemory();
    }
    frames(state);
}

void BM_CompoundingReference(benchmark::State& state)
{
    cv::setNumThreads(1);
    const CompoundRoad r(false);
    auto images = angleImages(r.road.width, r.road.height);
    std::vector<cv::Mat> angles, weights, masked(kAngles);
    for (auto& image : images) {
        angles.emplace_back(r.road.height, r.road.width, CV_8U, image.data());
        // The masks as 8-bit weights of 255 = 1: the cheapest form for OpenCV.
        weights.emplace_back(r.road.height, r.road.width, CV_8U, cv::Scalar(255 / kAngles));
    }
    cv::Mat out;
    for (auto _ : state) {
        for (int k = 0; k < kAngles; ++k)
            cv::multiply(angles[std::size_t(k)], weights[std::size_t(k)], masked[std::size_t(k)], 1.0 / 255);
        cv::addWeighted(masked[0], 1.0, masked[1], 1.0, 0.0, out);
        for (int k = 2; k < kAngles; ++k)
            cv::addWeighted(out, 1.0, masked[std::size_t(k)], 1.0, 0.0, out);
        benchmark::ClobberMemory();
    }
    frames(state);
}
#endif

void compoundBenchRegisterAll()
{
    benchmark::RegisterBenchmark("ours/compound/cycle_registered", BM_Cycle, true)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("ours/compound/cycle_plain", BM_Cycle, false)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("ours/compound/lines", BM_Lines)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("ours/compound/conversion", BM_SteeredConversion)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("ours/compound/registration", BM_Registration)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("ours/compound/compounding", BM_Compounding)->Unit(benchmark::kMillisecond)->UseRealTime();
#if defined(KVZ_BENCH_OPENCV)
    benchmark::RegisterBenchmark("reference/compound/registration", BM_RegistrationReference)
        ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("reference/compound/compounding", BM_CompoundingReference)
        ->Unit(benchmark::kMillisecond)->UseRealTime();
#endif
}

const bool registeredCompound = (compoundBenchRegisterAll(), true);
} // namespace
