// Echo frames of the simulated board, on one core: 256 lines × 2048 samples
// (16-bit, 40 MHz, about 39 mm) of a 128-element linear probe, a 32-element
// aperture at 5 MHz, a gain curve rising with depth.
// - ours/frames: the built-in phantom without its vessel and wall (points,
//   cysts, speckle: the still phantom of before), beams stepped half an
//   element a line;
// - ours/moving frames: the same frame over the built-in phantom with its
//   vessel and wall, pressed 0.5 % a frame round a stiff disc, every line
//   shot at its own time, frame after frame;
// - ours/focused frames: the still phantom, the beams and their transmit
//   and receive focusing decoded from the tables of BenchSequence.h;
// - reference/frames: memcpy of the same frame bytes, the floor.
// Goals: at least 120 frames/s still, twice the scanner's live rate; moving
// frames within 1.3× the time of still ones. Then the board's own pace
// (BoardPaceBench.cpp).

#include "BenchReporter.h"
#include "BenchSequence.h"
#include "BoardPace.h"
#include "simulators/PciSimulatedEchoes.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace bench_sequence;

constexpr size_t kFrameBytes = size_t{kLines} * kWords * 4;
constexpr double kLineSeconds = kDuration * 25e-9;

// The built-in phantom's text without the statements that move.
std::string stillText()
{
    std::istringstream lines(simulators::PciSimulatedPhantom::builtInText());
    std::string text, line;
    while (std::getline(lines, line))
        if (line.rfind("vessel", 0) != 0 && line.rfind("wall", 0) != 0)
            text += line + "\n";
    return text;
}

simulators::PciSimulatedPhantom phantomOf(const std::string& text)
{
    simulators::PciSimulatedPhantom phantom;
    std::string error;
    phantom.parse(text, error);
    return phantom;
}

struct Frame {
    explicit Frame(const std::string& phantomText) : phantom(phantomOf(phantomText))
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

    // The beams of the board's own tables, focused by their records.
    void decodeFocusedBeams()
    {
        const Sequence sequence(true);
        const simulators::PciSimulatedRaylineTable table(3, 5);
        const auto lines = table.decode(sequence.rayline.data(), sequence.rayline.size());
        for (size_t l = 0; l < lines.size(); ++l)
            beams[l] = echoes.beam(lines[l], lines[(l + lines.size() - 1) % lines.size()], sequence.transmit,
                                   &sequence.delay);
    }

    void synthesise(uint64_t frame, uint64_t& clipped)
    {
        for (int l = 0; l < kLines; ++l) {
            simulators::PciSimulatedBeam& beam = beams[static_cast<size_t>(l)];
            beam.frame = frame;
            beam.time = (static_cast<double>(frame) * kLines + l) * kLineSeconds;
            echoes.synthesise(beam, line, static_cast<size_t>(l), coefficient, out.data() + size_t{kWords} * l,
                              clipped);
        }
        benchmark::DoNotOptimize(out.data());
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

void runFrames(benchmark::State& state, Frame& frame)
{
    uint64_t clipped = 0, n = 0;
    for (auto _ : state)
        frame.synthesise(n++, clipped);
    if (clipped > 0)
        state.SkipWithError("samples clipped");
    countFrames(state);
}

void BM_StillFrames(benchmark::State& state)
{
    Frame frame(stillText());
    runFrames(state, frame);
}

void BM_MovingFrames(benchmark::State& state)
{
    Frame frame(std::string(simulators::PciSimulatedPhantom::builtInText()) + "inclusion 5000 30000 4000 4\n"
                                                                              "compress 0.005\n");
    runFrames(state, frame);
}

void BM_FocusedFrames(benchmark::State& state)
{
    Frame frame(stillText());
    frame.decodeFocusedBeams();
    runFrames(state, frame);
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
    state.SetLabel("different work: a frame's bytes copied, no echo computed");
}

BENCHMARK(BM_StillFrames)->Name("ours/frames")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MovingFrames)->Name("ours/moving frames")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FocusedFrames)->Name("ours/focused frames")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemcpyFrames)->Name("reference/frames")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    kvzbench::RatioReporter reporter("ours/", "Echo synthesis against memcpy of the same frame bytes (goal: 120 frames/s)");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRates();
    reporter.printRatios();
    const double still = reporter.cpuSeconds("ours/frames");
    const std::pair<const char*, const char*> others[] = {{"ours/moving frames", " (goal: within 1.3x)"},
                                                          {"ours/focused frames", ""}};
    for (const auto& [name, goal] : others)
        if (still > 0 && reporter.cpuSeconds(name) > 0)
            std::printf("%-44s %6.2fx the processor time of a still frame%s\n", name,
                        reporter.cpuSeconds(name) / still, goal);
    printPace();
    benchmark::Shutdown();
    return 0;
}
