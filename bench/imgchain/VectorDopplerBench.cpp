// The vector Doppler road: packets of two 64-sample gates (one per receive
// aperture), a line every 7 packets, 128-point spectra, sound into the
// memory sink, through VecDopProcessor::Process by autocorrelation (0), by
// the spectral peak (1) and as an aperture spectrum (2), in packets/s and
// lines/s. Beside it, method 2's line transform with its dB map against the
// same written directly on a reused FFTW plan.

#include "imgchain/DopplerAudio.h"
#include "imgchain/VecDopProcessor.h"
#include "simulators/WaveOutMemorySink.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{
constexpr int kVectorDopplerBenchFftSize = 128;
constexpr int kVectorDopplerBenchGate = 64;
constexpr int kVectorDopplerBenchPrp = 100; // 10 kHz

class VecLineStage : public VecDopProcessor
{
public:
    using VecDopProcessor::FFT;
    double* ringI() { return m_apA.ringI.data(); }
    double* ringQ() { return m_apA.ringQ.data(); }
};

void configure(VecDopProcessor& v, int method)
{
    prmsPwDoppler p;
    p.m_prp = kVectorDopplerBenchPrp;
    p.m_txFreq = 5000000;
    p.m_decimation = 1;
    p.m_wallFilterCutoff = 100;
    p.m_gateSamples = kVectorDopplerBenchGate;
    p.m_fftSize = kVectorDopplerBenchFftSize;
    p.m_audioVolume = 80;
    p.m_audioShift = 2;
    p.m_dopplerGain = 60;
    p.m_digitalGainRange = 40;
    p.m_digitalGainMin = -30;
    p.m_audioSmoothFilterSize = 3;
    p.m_vecReceiveAngle = 30000;
    p.m_vecGain = 3;
    p.m_forgettingFactor = 80;
    p.m_correlationSamples = 16;
    p.m_vecSpectrumMethod = method;
    v.SetImageDimensions(512, 256);
    prmsScanConvertSpectrum sc;
    sc.m_numSamples = kVectorDopplerBenchFftSize;
    v.SetScParams(sc);
    prmsMapPw map;
    map.m_gamma = 100;
    map.m_saturationLevel = 255;
    v.SetMapCompressionParams(map);
    v.SetDopplerParams(p);
    prmsPwSpectrum s;
    s.m_lrp = 16 * kVectorDopplerBenchPrp;
    v.SetSpectrumParams(s);
    v.CalcAll();
}

// A flow seen by the two apertures at different Doppler shifts, with noise.
std::vector<short> vectorDopplerBenchPackets(int count)
{
    std::vector<short> rf(std::size_t(count) * 2 * kVectorDopplerBenchGate);
    unsigned seed = 12345;
    for (int k = 0; k < count; ++k)
        for (int g = 0; g < 2; ++g)
            for (int i = 0; i < kVectorDopplerBenchGate; ++i) {
                seed = seed * 1103515245u + 12345u;
                const double theta = 2 * std::numbers::pi * 0.25 * i;
                const double phi = 2 * std::numbers::pi * (g ? 900.0 : 1400.0) * k * 2 * kVectorDopplerBenchPrp * 1e-6;
                rf[(std::size_t(k) * 2 + std::size_t(g)) * kVectorDopplerBenchGate + std::size_t(i)] =
                    short(800 * std::cos(theta + phi) + int(seed >> 24) - 128);
            }
    return rf;
}

void vectorDopplerBenchProcess(benchmark::State& state)
{
    WaveOutMemorySink sink(true, false);
    platform::setWaveOutBackend(&sink);
    DopplerAudio audio(800, 50);
    audio.init(44100, 16, 2, nullptr, nullptr);
    VecDopProcessor v;
    v.SetSoundDriver(&audio);
    configure(v, int(state.range(0)));
    const int count = 4096;
    const std::vector<short> rf = vectorDopplerBenchPackets(count);
    long done = 0;
    long lines = 0;
    for (auto _ : state) {
        const auto* packet = reinterpret_cast<const unsigned char*>(&rf[std::size_t(done % count) * 2 * kVectorDopplerBenchGate]);
        lines += v.Process(packet, true);
        ++done;
    }
    state.SetItemsProcessed(done);
    state.counters["packets/s"] = benchmark::Counter(double(done), benchmark::Counter::kIsRate);
    state.counters["lines/s"] = benchmark::Counter(double(lines), benchmark::Counter::kIsRate);
    audio.shutdown();
    platform::setWaveOutBackend(nullptr);
}

void vectorDopplerBenchFillRing(double* ringI, double* ringQ)
{
    for (int i = 0; i < VecDopProcessor::kRingLength; ++i) {
        ringI[i] = 40 * std::sin(0.3 * i) + 3 * std::cos(2.1 * i);
        ringQ[i] = 40 * std::cos(0.3 * i) - 2 * std::sin(1.3 * i);
    }
}

void vectorDopplerBenchOursLine(benchmark::State& state)
{
    VecLineStage v;
    configure(v, 2);
    vectorDopplerBenchFillRing(v.ringI(), v.ringQ());
    unsigned char out[kVectorDopplerBenchFftSize];
    for (auto _ : state) {
        v.FFT(kVectorDopplerBenchFftSize, v.ringI(), v.ringQ(), out);
        benchmark::DoNotOptimize(out[5]);
    }
    state.SetItemsProcessed(state.iterations() * kVectorDopplerBenchFftSize);
}

// The same line written directly: window, FFTW, log magnitude, byte clamp.
void vectorDopplerBenchReferenceLine(benchmark::State& state)
{
    std::vector<double> ringI(VecDopProcessor::kRingLength), ringQ(VecDopProcessor::kRingLength);
    vectorDopplerBenchFillRing(ringI.data(), ringQ.data());
    std::vector<double> window(kVectorDopplerBenchFftSize);
    DopplerProcessor::CalcWindow(window.data(), kVectorDopplerBenchFftSize, 0);
    fftw_complex* input = fftw_alloc_complex(kVectorDopplerBenchFftSize);
    fftw_complex* output = fftw_alloc_complex(kVectorDopplerBenchFftSize);
    fftw_plan plan = fftw_plan_dft_1d(kVectorDopplerBenchFftSize, input, output, FFTW_BACKWARD, FFTW_ESTIMATE);
    const prmsMapPw map;
    const double r = map.m_reject / 10.0, t = std::pow(10.0, r / 20.0);
    const double scale = 255.0 / (map.m_dynamicRange / 10.0);
    unsigned char out[kVectorDopplerBenchFftSize];
    for (auto _ : state) {
        int at = 0;
        for (int k = 0; k < kVectorDopplerBenchFftSize; ++k) {
            input[k][0] = ringQ[std::size_t(at)] * window[std::size_t(k)];
            input[k][1] = ringI[std::size_t(at)] * window[std::size_t(k)];
            at = at == 0 ? VecDopProcessor::kRingLength - 1 : at - 1;
        }
        fftw_execute(plan);
        for (int j = 0; j < kVectorDopplerBenchFftSize; ++j) {
            const double u = 10 * std::sqrt(output[j][0] * output[j][0] + output[j][1] * output[j][1]) - t;
            const double v = u > t ? (20 * std::log10(u) - r) * scale : 0.0;
            out[j] = v <= 0 ? 0 : v >= 255 ? 255 : static_cast<unsigned char>(v);
        }
        benchmark::DoNotOptimize(out[5]);
    }
    state.SetItemsProcessed(state.iterations() * kVectorDopplerBenchFftSize);
    fftw_destroy_plan(plan);
    fftw_free(input);
    fftw_free(output);
}
} // namespace

BENCHMARK(vectorDopplerBenchProcess)->Name("vector/process")->Arg(0)->Arg(1)->Arg(2)->UseRealTime();
BENCHMARK(vectorDopplerBenchOursLine)->Name("ours/vector_line128")->UseRealTime();
BENCHMARK(vectorDopplerBenchReferenceLine)->Name("reference/vector_line128")->UseRealTime();
