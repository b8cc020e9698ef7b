// Echo frames of the simulated board from its built-in phantom, on one core:
// - ours/frames: 256 lines × 2048 samples (16-bit, 40 MHz, about 39 mm) of a
//   128-element linear probe, a 32-element aperture at 5 MHz stepped half an
//   element a line, a gain curve rising with depth;
// - reference/frames: memcpy of the same frame bytes, the floor.
// Goal: at least 120 frames/s, twice the scanner's live rate.

#include "BenchReporter.h"
#include "simulators/PciSimulatedEchoes.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kLines = 256;
constexpr uint32_t kWords = 1024; // two samples a word
constexpr uint32_t kGainPoints = 104; // 385 µm each: the 39 mm of the line
constexpr size_t kFrameBytes = size_t{kLines} * kWords * 4;

struct Frame {
    Frame()
    {
        line.samples = kWords;
        line.countGain = kGainPoints;
        for (uint32_t p = 0; p <= kGainPoints; ++p)
            coefficient.push_back(p * 15);
        for (int l = 0; l < kLines; ++l) {
            simulators::PciSimulatedBeam beam;
            beam.valid = true;
            beam.x = (l - (kLines - 1) / 2.0) * 150.0;
            beam.aperture = 32 * 300.0;
            beam.frequency = 5e6;
            beams.push_back(beam);
        }
    }

    simulators::PciSimulatedPhantom phantom;
    simulators::PciSimulatedEchoes echoes{phantom, {128, 300, 0}, 3};
    simulators::PciSimulatedRayline line;
    std::vector<uint32_t> coefficient;
    std::vector<simulators::PciSimulatedBeam> beams;
    std::vector<uint32_t> out = std::vector<uint32_t>(size_t{kLines} * kWords);
};

void countFrames(benchmark::State& state)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrameBytes));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kFrameBytes / 2));
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SynthesiseFrames(benchmark::State& state)
{
    Frame frame;
    uint64_t clipped = 0;
    for (auto _ : state) {
        for (int l = 0; l < kLines; ++l)
            frame.echoes.synthesise(frame.beams[static_cast<size_t>(l)], frame.line, static_cast<size_t>(l),
                                    frame.coefficient, frame.out.data() + size_t{kWords} * l, clipped);
        benchmark::DoNotOptimize(frame.out.data());
    }
    if (clipped > 0)
        state.SkipWithError("samples clipped");
    countFrames(state);
}

void BM_MemcpyFrames(benchmark::State& state)
{
    const std::vector<uint32_t> source(size_t{kLines} * kWords, 0x5A5A5A5A);
    std::vector<uint32_t> target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), kFrameBytes);
        benchmark::ClobberMemory();
    }
    countFrames(state);
}

BENCHMARK(BM_SynthesiseFrames)->Name("ours/frames")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyFrames)->Name("reference/frames")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return kvzbench::runBenchmarks(argc, argv, "ours/",
                                   "Echo synthesis against memcpy of the same frame bytes (goal: 120 frames/s)");
}
