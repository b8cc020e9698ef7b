// The B-mode road on 256 lines x 4096 RF samples (decimation 4, 16 taps,
// fast kernels, 1024 samples out) into an 800 x 600 convex and a 1024 x 768
// linear image, 2 x 2 interpolation, persistence 3. Each whole frame
// (BProcessor::Process, filter types 0 and 1) reports frames/s; each stage
// (envelope, grey map, speckle filter, conversion, persistence) its own time
// per frame. The post-envelope stages run beside OpenCV on one thread
// (cv::LUT, cv::remap INTER_LINEAR on maps from our tables, cv::addWeighted),
// which the reporter compares as ours/<stage> against reference/<stage>.

#include "BenchRoad.h"
#include "imgchain/BProcessor.h"
#include "imgchain/GammaMap.h"
#include "imgchain/IQProcessor.h"
#include "imgchain/PersistenceFilter.h"
#include "imgchain/ScanConvertTables.h"
#include "imgchain/ScanConverter.h"
#include "sysutil/KvzProbe.h"

#include <benchmark/benchmark.h>

#if defined(KVZ_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace
{
using namespace benchroad;

void setUp(BProcessor& b, Road& r)
{
    b.SetImageDimensions(r.width, r.height);
    b.SetProbe(&r.probe);
    b.SetScParams(r.sc);
    b.SetRfIqParams(r.iq);
    b.SetFilterParams(r.filter);
    b.SetMapCompressionParams(r.map);
    b.CalcAll();
}

void BM_Frame(benchmark::State& state, bool convex, int filterType)
{
    Road r = roadOf(convex);
    r.filter.m_filterType = filterType;
    const bool wasEnabled = ASRFilter::isEnabled();
    ASRFilter::setEnabled(true);
    BProcessor b;
    setUp(b, r);
    const auto rf = rfFrame();
    const auto* frame = reinterpret_cast<const std::uint8_t*>(rf.data());
    if (!b.Process(frame))
        state.SkipWithError("frame refused");
    for (auto _ : state)
        benchmark::DoNotOptimize(b.Process(frame));
    frames(state);
    ASRFilter::setEnabled(wasEnabled);
}

void BM_Envelope(benchmark::State& state, bool convex)
{
    Road r = roadOf(convex);
    IQProcessor iq;
    iq.SetRfIqParams(r.iq);
    iq.Calculate();
    const auto rf = rfFrame();
    std::vector<std::uint8_t> out(std::size_t(kLines) * kSamples + 64);
    for (auto _ : state)
        benchmark::DoNotOptimize(iq.Process16Bits(rf.data(), out.data(), kLines, 0, false));
    frames(state);
}

void BM_Speckle(benchmark::State& state)
{
    const Road r = roadOf(true);
    const prmsFilterB& f = r.filter;
    ASRFilter asr;
    const bool wasEnabled = ASRFilter::isEnabled();
    ASRFilter::setEnabled(true);
    const auto in = byteFrame(std::size_t(kLines) * kSamples);
    std::vector<std::uint8_t> out(in.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(asr.applyFilter(
            in.data(), out.data(), kSamples, kLines, f.m_asrLineStrength, f.m_asrSmoothLevel, f.m_asrWeight,
            f.m_asrContrast, f.m_asrLpCut, 0, 0, 0, 0, 0, f.m_newAsrFlag, f.m_newAsrWeight, f.m_newAsrFullNorm,
            f.m_newAsrTensorSigma, f.m_newAsrSigmaMP, f.m_newAsrSigmaMM, f.m_newAsrLpcCutOff, f.m_newAsrLpfCutOff,
            f.m_newAsrTensorSize, f.m_newAsrIndex, f.m_newAsrDecY, f.m_newAsrDecX));
    frames(state);
    ASRFilter::setEnabled(wasEnabled);
}

void BM_Map(benchmark::State& state)
{
    GammaMap map;
    map.Init(80, 0, 0, 128, false);
    auto lines = byteFrame(std::size_t(kLines) * kSamples);
    for (auto _ : state) {
        map.Apply(lines.data(), int(lines.size()));
        benchmark::ClobberMemory();
    }
    frames(state);
}

void BM_Conversion(benchmark::State& state, bool convex)
{
    convertFrames(state, roadOf(convex));
}

void BM_Persistence(benchmark::State& state, bool convex)
{
    const Road r = roadOf(convex);
    const std::size_t size = std::size_t(r.width) * r.height;
    PersistenceFilter persist;
    persist.Init(int(size), 3);
    auto image = byteFrame(size);
    for (auto _ : state) {
        persist.Apply(image.data());
        benchmark::ClobberMemory();
    }
    frames(state);
}

#if defined(KVZ_BENCH_OPENCV)
void BM_MapReference(benchmark::State& state)
{
    cv::setNumThreads(1);
    GammaMap map;
    map.Init(80, 0, 0, 128, false);
    const cv::Mat table(1, 256, CV_8U, const_cast<std::uint8_t*>(map.GetMap()));
    auto bytes = byteFrame(std::size_t(kLines) * kSamples);
    cv::Mat lines(kLines, kSamples, CV_8U, bytes.data());
    for (auto _ : state) {
        cv::LUT(lines, table, lines);
        benchmark::ClobberMemory();
    }
    frames(state);
}

// Every valid pixel's source position (sample, line) from our tables; the
// rest points outside the frame and stays 0.
void mapsFromTables(const ScanConvertTables& t, cv::Mat& fixedXY, cv::Mat& fixedFraction)
{
    cv::Mat mapX(t.m_height, t.m_width, CV_32F, cv::Scalar(-10));
    cv::Mat mapY(t.m_height, t.m_width, CV_32F, cv::Scalar(-10));
    const int stride = t.paddedStride();
    std::uint32_t k = 0;
    for (int run = 0; run < t.m_runCount; ++run) {
        const ScanRun r = t.runs()[run];
        for (int j = 0; j < r.length; ++j, ++k) {
            const int base = int(t.pixelIndex()[k]);
            mapX.at<float>(r.y, r.x + j) = float(base % stride - 2 + t.pixelWeights()[2 * k] / 255.0);
            mapY.at<float>(r.y, r.x + j) = float(base / stride - 2 + t.pixelWeights()[2 * k + 1] / 255.0);
        }
    }
    cv::convertMaps(mapX, mapY, fixedXY, fixedFraction, CV_16SC2);
}

void BM_ConversionReference(benchmark::State& state, bool convex)
{
    cv::setNumThreads(1);
    Road r = roadOf(convex);
    ScanConverter converter;
    converter.CalcTables(&r.probe, r.sc, r.width, r.height);
    cv::Mat fixedXY, fixedFraction;
    mapsFromTables(converter.tables(), fixedXY, fixedFraction);
    auto bytes = byteFrame(std::size_t(kLines) * kSamples);
    const cv::Mat lines(kLines, kSamples, CV_8U, bytes.data());
    cv::Mat image(r.height, r.width, CV_8U, cv::Scalar(0));
    for (auto _ : state) {
        cv::remap(lines, image, fixedXY, fixedFraction, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
        benchmark::ClobberMemory();
    }
    frames(state);
}

void BM_PersistenceReference(benchmark::State& state, bool convex)
{
    cv::setNumThreads(1);
    const Road r = roadOf(convex);
    auto bytes = byteFrame(std::size_t(r.width) * r.height);
    cv::Mat image(r.height, r.width, CV_8U, bytes.data());
    cv::Mat history = image.clone();
    for (auto _ : state) {
        cv::addWeighted(image, 10.0 / 16, history, 6.0 / 16, 0.0, history);
        history.copyTo(image);
        benchmark::ClobberMemory();
    }
    frames(state);
}
#endif

void registerAll()
{
    for (bool convex : {true, false}) {
        const std::string what = convex ? "convex_800x600" : "linear_1024x768";
        for (int type : {0, 1})
            benchmark::RegisterBenchmark(("ours/bmode/" + what + "/frame_type" + std::to_string(type)).c_str(),
                                         BM_Frame, convex, type)
                ->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark(("ours/bmode/" + what + "/conversion").c_str(), BM_Conversion, convex)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark(("ours/bmode/" + what + "/persistence").c_str(), BM_Persistence, convex)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
#if defined(KVZ_BENCH_OPENCV)
        benchmark::RegisterBenchmark(("reference/bmode/" + what + "/conversion").c_str(), BM_ConversionReference,
                                     convex)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark(("reference/bmode/" + what + "/persistence").c_str(), BM_PersistenceReference,
                                     convex)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
#endif
    }
    benchmark::RegisterBenchmark("ours/bmode/envelope", BM_Envelope, true)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("ours/bmode/speckle", BM_Speckle)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("ours/bmode/map", BM_Map)->Unit(benchmark::kMillisecond)->UseRealTime();
#if defined(KVZ_BENCH_OPENCV)
    benchmark::RegisterBenchmark("reference/bmode/map", BM_MapReference)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif
}

const bool registered = (registerAll(), true);
} // namespace
