// The simulated board running the sequence of BenchSequence.h over the
// moving built-in phantom by itself (auto-run), its receive records
// focusing every line: passes a second against the sequence's own rate,
// 1 / its period. The board synthesises each pass on its thread while the
// one before is read, so it keeps the sequence's rate whenever a pass's
// synthesis fits in a period. Without a DMA chain the passes' bytes go
// nowhere; the passes still count.

#include "BenchSequence.h"
#include "BoardPace.h"
#include "simulators/PciSimulatedBoard.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

using namespace bench_sequence;
using simulators::PciSimulatedBoard;

struct Pace {
    double passes = 0;   // a second
    double sequence = 0; // a second
};
Pace pace;

// Select values of the board's memories.
constexpr uint32_t kRayline = 0xFFFFFFFE, kTransmit = 0xFFFFFFFB, kCoefficient = 0xFFFFFFEF, kDelay = 0xFFFFFFDF;

void load(PciSimulatedBoard& board, uint32_t select, const std::vector<uint32_t>& words)
{
    board.writeWord(PciSimulatedBoard::kSelectOffset, select);
    board.writeBlock(PciSimulatedBoard::kWordAreaOffset, words.data(), words.size());
}

void BM_BoardPace(benchmark::State& state)
{
    const Sequence sequence(true);
    PciSimulatedBoard board(simulators::PciSimulatedBoardConfig{.autoRun = true, .rxFirmwareId = 3});
    load(board, kRayline, sequence.rayline);
    load(board, kTransmit, sequence.transmit);
    load(board, kCoefficient, sequence.coefficient);
    load(board, kDelay, sequence.delay);
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        board.writeConfig(PciSimulatedBoard::kDmaCsr0, 3);
        // The first pass decodes the tables; count from the one after it.
        while (board.passes() < 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const uint64_t first = board.passes();
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const uint64_t last = board.passes();
        const std::chrono::duration<double> elapsed = Clock::now() - start;
        board.writeConfig(PciSimulatedBoard::kDmaCsr0, 4);
        pace.passes = static_cast<double>(last - first) / elapsed.count();
    }
    pace.sequence = 1e9 / static_cast<double>(board.sequencePeriod().count());
    state.counters["passes/s"] = pace.passes;
    state.counters["sequence/s"] = pace.sequence;
}

BENCHMARK(BM_BoardPace)->Name("board/pace")->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

void printPace()
{
    if (pace.sequence <= 0)
        return;
    std::printf("\nBoard pace: %.1f passes/s against the sequence's %.1f frames/s (%.0f %%)\n", pace.passes,
                pace.sequence, 100 * pace.passes / pace.sequence);
}
