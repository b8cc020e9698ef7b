// Building the phantom of a file: the densest speckle (100 scatterers a
// cubic millimetre, about 800,000) alone, and with 360 cysts over it. Each
// scatterer is tested against the cysts near it only, so the cysts should
// add little: goal, the 360 cysts within twice the time of the speckle alone.

#include "simulators/PciSimulatedPhantom.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace {

std::string cystsText(int count, double radius)
{
    std::string text;
    std::mt19937 random(98);
    std::uniform_real_distribution<double> x(-45000, 45000), z(-5000, 105000);
    for (int k = 0; k < count; ++k)
        text += "cyst " + std::to_string(x(random)) + " " + std::to_string(z(random)) + " " +
                std::to_string(radius * (1 + k % 7)) + "\n";
    return text;
}

void buildPhantom(benchmark::State& state, const std::string& text)
{
    for (auto _ : state) {
        simulators::PciSimulatedPhantom phantom;
        std::string error;
        if (!phantom.parse(text, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(phantom.scatterers().data());
    }
}

void BM_DenseSpeckle(benchmark::State& state)
{
    buildPhantom(state, "speckle 5 100 100\n");
}

void BM_DenseSpeckleWith360Cysts(benchmark::State& state)
{
    buildPhantom(state, "speckle 5 100 100\n" + cystsText(360, 400));
}

} // namespace

BENCHMARK(BM_DenseSpeckle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DenseSpeckleWith360Cysts)->Unit(benchmark::kMillisecond);
