// The per-pixel maps on one 1024 x 768 8-bit frame: GammaMap::Apply in place
// against cv::LUT with an 8-bit table, and MergeToXRGB into 32-bit pixels
// against cv::LUT with a CV_32S table. OpenCV runs on one thread, like ours.
// Goal: each of ours within 1.5 times the time of its reference.

#include "BenchFrames.h"
#include "imgchain/GammaMap.h"
#include "imgchain/ImageProcessor.h"

#include <benchmark/benchmark.h>

#if defined(KVZ_BENCH_OPENCV)
#include <opencv2/core.hpp>
#endif

#include <cstdint>
#include <vector>

namespace
{
constexpr int kCols = 1024;
constexpr int kRows = 768;
constexpr int kPixels = kCols * kRows;

std::vector<std::uint8_t> testFrame()
{
    return kvzbench::speckleFrame(kCols, kRows, 11);
}

GammaMap testMap()
{
    GammaMap map;
    map.Init(150, 10, 20, 100, false);
    return map;
}

std::vector<std::int32_t> testChroma()
{
    std::vector<std::int32_t> table(256);
    for (int i = 0; i < 256; ++i)
        table[i] = (i << 16) | ((i * 7 / 8) << 8) | (i * 3 / 4);
    return table;
}

// A processor that shows a frame it was handed, as a real one shows its
// last processed frame.
class FrameShower : public ImageProcessor {
public:
    explicit FrameShower(std::vector<std::uint8_t>& frame)
    {
        SetImageDimensions(kCols, kRows);
        m_image = frame.data();
    }
};

void countFrames(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kPixels);
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void oursGammaApply(benchmark::State& state)
{
    std::vector<std::uint8_t> frame = testFrame();
    const GammaMap map = testMap();
    for (auto _ : state) {
        map.Apply(frame.data(), kPixels);
        benchmark::ClobberMemory();
    }
    countFrames(state);
}

void oursMergeXrgb(benchmark::State& state)
{
    std::vector<std::uint8_t> frame = testFrame();
    const std::vector<std::int32_t> chroma = testChroma();
    std::vector<std::int32_t> pixels(kPixels);
    const FrameShower processor(frame);
    for (auto _ : state) {
        processor.MergeToXRGB(pixels.data(), chroma.data(), nullptr);
        benchmark::ClobberMemory();
    }
    countFrames(state);
}

#if defined(KVZ_BENCH_OPENCV)
void referenceGammaApply(benchmark::State& state)
{
    cv::setNumThreads(1);
    std::vector<std::uint8_t> frame = testFrame();
    const GammaMap map = testMap();
    cv::Mat image(kRows, kCols, CV_8UC1, frame.data());
    const cv::Mat table(1, 256, CV_8UC1, const_cast<std::uint8_t*>(map.GetMap()));
    for (auto _ : state) {
        cv::LUT(image, table, image);
        benchmark::ClobberMemory();
    }
    countFrames(state);
}

void referenceMergeXrgb(benchmark::State& state)
{
    cv::setNumThreads(1);
    std::vector<std::uint8_t> frame = testFrame();
    std::vector<std::int32_t> chroma = testChroma();
    std::vector<std::int32_t> pixels(kPixels);
    const cv::Mat image(kRows, kCols, CV_8UC1, frame.data());
    const cv::Mat table(1, 256, CV_32SC1, chroma.data());
    cv::Mat out(kRows, kCols, CV_32SC1, pixels.data());
    for (auto _ : state) {
        cv::LUT(image, table, out);
        benchmark::ClobberMemory();
    }
    countFrames(state);
}
#endif
} // namespace

BENCHMARK(oursGammaApply)->Name("ours/gamma_apply_1024x768")->UseRealTime();
BENCHMARK(oursMergeXrgb)->Name("ours/merge_xrgb_1024x768")->UseRealTime();
#if defined(KVZ_BENCH_OPENCV)
BENCHMARK(referenceGammaApply)->Name("reference/gamma_apply_1024x768")->UseRealTime();
BENCHMARK(referenceMergeXrgb)->Name("reference/merge_xrgb_1024x768")->UseRealTime();
#endif
