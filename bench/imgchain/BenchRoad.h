#pragma once

// The B-mode road the image chain's benchmarks share: 256 lines x 4096 RF
// samples (decimation 4, 16 taps, fast kernels, 1024 samples out) into an
// 800 x 600 convex or a 1024 x 768 linear image, and speckle frames for it.

#include "imgchain/ScanConverter.h"
#include "imgchain/prmsFilterB.h"
#include "imgchain/prmsMapB.h"
#include "imgchain/prmsRFIQ.h"
#include "imgchain/prmsScanConvert.h"
#include "sysutil/KvzProbe.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace benchroad
{
inline constexpr int kLines = 256;
inline constexpr int kSamples = 1024;
inline constexpr int kRfSamples = 4096;

struct Road
{
    KvzProbe probe;
    prmsScanConvert sc;
    prmsRFIQ iq;
    prmsFilterB filter;
    prmsMapB map;
    int width = 0;
    int height = 0;
};

inline Road roadOf(bool convex)
{
    Road r;
    r.width = convex ? 800 : 1024;
    r.height = convex ? 600 : 768;
    r.probe.m_type = convex ? 0 : 2;
    r.probe.m_numberOfElements = convex ? 128 : 192;
    r.probe.m_pitch = convex ? 400 : 200;
    r.probe.m_radius = convex ? 60000 : 0;
    r.probe.m_maxSteerAngle = 30000;
    // 1024 samples of 154 um reach 158 mm; the pixels fit that depth.
    const int micron = convex ? 330 : 210;
    r.sc.m_microns = UPoint(micron, micron);
    r.sc.m_origin = UPoint(r.width / 2, convex ? -55000 / micron : 0);
    r.sc.m_samplingFreq = 5000000;
    r.sc.m_lineDensity = kLines;
    r.sc.m_imageRect = URect(0, 0, r.probe.m_numberOfElements - 1, kSamples);
    r.iq.m_numSamples = kSamples;
    r.iq.m_numRfSamples = kRfSamples;
    r.iq.m_iqTapsPerSample = 4;
    r.iq.m_iqFilterTapSize = 16;
    r.iq.m_cutoffFrequency = 25;
    r.iq.m_topFrequency = 5000000;
    r.iq.m_bottomFrequency = 3500000;
    r.iq.m_bottomFreqDepth = kRfSamples / 2;
    r.iq.m_tgcDigitalGainRange = 40;
    r.iq.m_logComp.m_rejectLevel = 20;
    r.iq.m_logComp.m_dynRange1 = 60;
    r.iq.m_iqFastProcessing = 1;
    r.filter.m_persistence = 3;
    r.filter.m_bilinearSC = ScanConverter::InterpBilinear;
    r.filter.m_asrLineStrength = 28, r.filter.m_asrSmoothLevel = 32, r.filter.m_asrWeight = 1;
    r.filter.m_asrContrast = 20, r.filter.m_asrLpCut = 10, r.filter.m_newAsrFlag = 1;
    r.filter.m_newAsrTensorSigma = 50, r.filter.m_newAsrSigmaMP = 46, r.filter.m_newAsrLpcCutOff = 20;
    r.filter.m_newAsrLpfCutOff = 30, r.filter.m_newAsrTensorSize = 5, r.filter.m_newAsrIndex = 2;
    r.filter.m_newAsrDecY = 10, r.filter.m_newAsrDecX = 10;
    r.map.m_gamma = 80;
    r.map.m_mapCenter = 128;
    return r;
}

// Speckle: a carrier under Rayleigh-like random amplitudes.
inline std::vector<std::int16_t> rfFrame()
{
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 2500.0);
    std::vector<std::int16_t> rf(std::size_t(kLines) * kRfSamples + 64);
    for (std::size_t i = 0; i < rf.size(); ++i)
        rf[i] = std::int16_t(std::clamp(noise(random) * std::cos(0.7 * double(i % kRfSamples)), -32000.0, 32000.0));
    return rf;
}

inline std::vector<std::uint8_t> byteFrame(std::size_t size)
{
    std::mt19937 random(3);
    std::vector<std::uint8_t> bytes(size);
    for (auto& b : bytes)
        b = std::uint8_t(random());
    return bytes;
}

inline void frames(benchmark::State& state)
{
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Converts the road's frame of random bytes into its image, bilinear, once per iteration.
inline void convertFrames(benchmark::State& state, const Road& r)
{
    ScanConverter converter;
    if (!converter.CalcTables(&r.probe, r.sc, r.width, r.height))
        state.SkipWithError("tables not built");
    const auto lines = byteFrame(std::size_t(kLines) * kSamples);
    std::vector<std::uint8_t> image(std::size_t(r.width) * r.height);
    for (auto _ : state) {
        std::fill(image.begin(), image.end(), 0);
        converter.ScanConvertBW(lines.data(), image.data(), kSamples, kLines, ScanConverter::SharpnessOff,
                                ScanConverter::InterpBilinear);
        benchmark::ClobberMemory();
    }
    frames(state);
}
} // namespace benchroad
