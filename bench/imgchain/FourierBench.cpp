// One spectral line of the PW processor: a complex FFT of 128 to 1024 points
// in double precision, filled and read back sample by sample through
// FourierTransform's accessors the way the processors call it. The reference
// runs a raw FFTW plan of the same size on the same data with plain array
// copies. Msamples/s counts FFT input points.

#include "imgchain/FourierTransform.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
std::vector<double> testSignal(int n)
{
    std::vector<double> v(2 * n);
    for (int i = 0; i < 2 * n; ++i)
        v[i] = std::sin(0.37 * i) + 0.25 * std::cos(1.9 * i);
    return v;
}

void ours(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<double> in = testSignal(n);
    FourierTransform fft;
    fft.initFFT(n, 1);
    double sink = 0;
    for (auto _ : state) {
        fft.clearFFTInputOutput(n);
        for (int k = 0; k < n; ++k) {
            fft.setFFTInputR(k, in[2 * k]);
            fft.setFFTInputI(k, in[2 * k + 1]);
        }
        fft.perform(0);
        for (int k = 0; k < n; ++k)
            sink += fft.getFFTOutputR(k) * fft.getFFTOutputR(k) + fft.getFFTOutputI(k) * fft.getFFTOutputI(k);
        benchmark::DoNotOptimize(sink);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void reference(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<double> in = testSignal(n);
    fftw_complex* input = fftw_alloc_complex(n);
    fftw_complex* output = fftw_alloc_complex(n);
    fftw_plan plan = fftw_plan_dft_1d(n, input, output, FFTW_BACKWARD, FFTW_ESTIMATE);
    double sink = 0;
    for (auto _ : state) {
        std::memcpy(input, in.data(), sizeof(double) * 2 * n);
        fftw_execute(plan);
        for (int k = 0; k < n; ++k)
            sink += output[k][0] * output[k][0] + output[k][1] * output[k][1];
        benchmark::DoNotOptimize(sink);
    }
    state.SetItemsProcessed(state.iterations() * n);
    fftw_destroy_plan(plan);
    fftw_free(input);
    fftw_free(output);
}
} // namespace

BENCHMARK(ours)->Name("ours/fft")->Arg(128)->Arg(256)->Arg(1024)->UseRealTime();
BENCHMARK(reference)->Name("reference/fft")->Arg(128)->Arg(256)->Arg(1024)->UseRealTime();
