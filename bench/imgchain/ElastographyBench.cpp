// The elastography processor on one frame of 100 RF lines of 1000 samples
// (32-sample windows every 8 samples, a search of 5 offsets): tracking,
// strain, image, phase-gradient and angle stiffness through
// FibroProcessor::Process, without upsampling and with the lines upsampled
// by 2 and by 4, in frames/s.

#include "imgchain/FibroProcessor.h"
#include "simulators/WaveOutMemorySink.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace
{
constexpr int kLines = 100;
constexpr int kElastographyBenchSamples = 1000;

// Band-limited noise moving one sample deeper from line to line.
std::vector<std::int16_t> movingSpeckle()
{
    std::mt19937 random(5);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<double> white(kElastographyBenchSamples + kLines + 16);
    for (double& v : white)
        v = noise(random);
    std::vector<double> echo(white.size(), 0.0);
    for (std::size_t i = 8; i + 8 < white.size(); ++i)
        for (int k = -8; k <= 8; ++k)
            echo[i] += white[std::size_t(int(i) + k)] * std::exp(-k * k / 4.5) * std::cos(2 * std::numbers::pi * 0.2 * k);
    std::vector<std::int16_t> frame;
    for (int line = 0; line < kLines; ++line)
        for (int s = 0; s < kElastographyBenchSamples; ++s)
            frame.push_back(std::int16_t(3000 * echo[std::size_t(kLines - line + s)]));
    return frame;
}

void process(benchmark::State& state)
{
    WaveOutMemorySink sink(true, false);
    platform::setWaveOutBackend(&sink);
    {
        prmsFibro p;
        p.m_ensemble = kLines;
        p.m_prpO = 400;
        p.m_samplesPerLine = kElastographyBenchSamples;
        p.m_filteringWindowSize = 32;
        p.m_upsamplingRepetitions = int(state.range(0));
        p.m_scale = 1;
        p.m_lineSkip = 1;
        p.m_searchSize = 5 << state.range(0);
        p.m_nLse = 4;
        p.m_angle = 45000;
        FibroProcessor f;
        f.SetImageDimensions(400, 300);
        f.SetFibroParams(p);
        f.CalcAll();
        const std::vector<std::int16_t> frame = movingSpeckle();
        const auto* bytes = reinterpret_cast<const unsigned char*>(frame.data());
        for (auto _ : state)
            benchmark::DoNotOptimize(f.Process(bytes));
        state.SetItemsProcessed(state.iterations() * kLines * kElastographyBenchSamples);
        state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    }
    platform::setWaveOutBackend(nullptr);
}
} // namespace

BENCHMARK(process)->Name("elastography/process_upsampling")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
