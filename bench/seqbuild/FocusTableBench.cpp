// Entry point of bench_seqbuild: a whole receive focus table (256 lines of
// 64 channels on a 128-channel driver, then its eight data tables) against
// the exact geometric delays of the same channels at every depth sample down
// to the focus, computed straightforwardly with Eigen arrays.

#include "BenchReporter.h"

#include "kvz_driver/KvzDriverFactory.h"
#include "seqbuild/FocusTable.h"
#include "simulators/PciSimulatedKit.h"
#include "sysutil/KvzProbe.h"

#include <Eigen/Core>

#include <cmath>

namespace {

constexpr int kLines = 256;
constexpr int kFocus = 30000;
constexpr int kPitch = 300;
// Micrometres of depth per receive sample: the echo travels down and back, so at 40 MHz and 1540
// m/s a sample spans 1540 / (2 × 40) = 19.25 µm.
constexpr double kDepthSample = 1540.0 * 1000.0 / 80000.0;

KvzProbe benchProbe()
{
    KvzProbe probe;
    probe.m_type = 2;
    probe.m_transmitOffset = 0.0;
    probe.m_numberOfElements = 128;
    probe.m_pitch = kPitch;
    probe.m_pinOffset = 0;
    probe.m_muxWrapRx = 0;
    probe.m_biplane = false;
    return probe;
}

// In elements, stepping by half a pitch: 256 lines run from 0 to 127.5, across the 128 elements.
double lineCentre(int line) { return line * 0.5; }

void ours_FocusTable256Lines(benchmark::State& state)
{
    KvzDriverFactory::configure(std::make_shared<simulators::PciSimulatedKit>(), 0.0);
    KvzDriverBase* driver = KvzDriverFactory::newDriver(4);
    driver->setHardwareConfig(4, 4, 128);
    const KvzProbe probe = benchProbe();
    FocusTable table(&probe);
    for (auto _ : state) {
        // Emptied inside the timed loop, so each round adds its 256 lines to a cleared table and
        // the clearing counts in the time.
        table.deleteAll();
        for (int line = 0; line < kLines; ++line) {
            Focus::focusInfo info;
            info.index = FocusTable::createIndex(line, 0, 0, 0, 0);
            info.centreElement = lineCentre(line);
            info.focusDistance = kFocus;
            info.numChannels = 64;
            table.add(&info, ftDynamic, -1);
        }
        table.buildDataTableToLoad(0);
        // Reading the last of the eight tables keeps the compiler from dropping the work.
        benchmark::DoNotOptimize(table.getFocusData()[7]);
    }
    state.SetItemsProcessed(state.iterations() * kLines * 64);
    KvzDriverFactory::destroyInstance();
}

void reference_FocusTable256Lines(benchmark::State& state)
{
    // Truncated: 30000 / 19.25 gives 1558 depths.
    const int depths = static_cast<int>(kFocus / kDepthSample);
    Eigen::ArrayXd offsets = Eigen::ArrayXd::LinSpaced(64, 0, 63);
    Eigen::ArrayXd delays(64);
    for (auto _ : state) {
        for (int line = 0; line < kLines; ++line) {
            const double centre = 31.0 + (lineCentre(line) - std::floor(lineCentre(line)));
            const Eigen::ArrayXd x = (offsets - centre) * kPitch;
            const Eigen::ArrayXd x2 = x.square();
            for (int d = 1; d <= depths; ++d) {
                const double z = d * kDepthSample;
                // Delay in 40 MHz samples, zero at the centre and negative beside it: 32 elements
                // out, at 30 mm, it is about −39.
                delays = (z - (x2 + z * z).sqrt()) * (40.0 / 1540.0);
                // Each depth overwrites the array, so every result is marked as used.
                benchmark::DoNotOptimize(delays.data());
            }
        }
    }
    // The same count as the table's benchmark, so items per second compare directly.
    state.SetItemsProcessed(state.iterations() * kLines * 64);
}

BENCHMARK(ours_FocusTable256Lines)->Name("ours/FocusTable256Lines")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(reference_FocusTable256Lines)->Name("reference/FocusTable256Lines")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // The prefix must match the registered name above.
    return kvzbench::runBenchmarks(argc, argv, "ours/",
                                   "Focus table against exact delays at every depth sample (Eigen, same run):");
}
