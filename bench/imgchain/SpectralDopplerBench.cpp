// The spectral Doppler road: PW packets (a 64-sample gate, wall filter of
// order 8, the 121-tap direction filter, a line every 16 packets, 128-point
// spectra, sound into the memory sink) through PWProcessor::Process, in
// packets/s and lines/s. Beside it, in the same run, FourierTransform's
// transform against a bare reused FFTW plan, and the line's windowed
// transform with its dB map against the same written directly on FFTW.

#include "imgchain/DopplerAudio.h"
#include "imgchain/DopplerProcessor.h"
#include "imgchain/pqd_pwproc.h"
#include "simulators/WaveOutMemorySink.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{
constexpr int kFftSize = 128;
constexpr int kGate = 64;
constexpr int kPrp = 40; // 25 kHz: the direction filter's 121-tap class

class LineStage : public PWProcessor
{
public:
    using PWProcessor::FFT;
    double* ringI() { return m_ringI.data(); }
    double* ringQ() { return m_ringQ.data(); }
};

prmsPwDoppler settings()
{
    prmsPwDoppler p;
    p.m_prp = kPrp;
    p.m_txFreq = 5000000;
    p.m_decimation = 1;
    p.m_wallFilterCutoff = 200;
    p.m_gateSamples = kGate;
    p.m_fftSize = kFftSize;
    p.m_lpfCutoff = 50;
    p.m_audioVolume = 80;
    p.m_audioShift = 6;
    p.m_dopplerGain = 60;
    p.m_digitalGainRange = 40;
    p.m_digitalGainMin = -30;
    p.m_audioSmoothFilterSize = 3;
    return p;
}

void configure(PWProcessor& pw)
{
    pw.SetImageDimensions(512, 256);
    prmsScanConvertSpectrum sc;
    sc.m_numSamples = kFftSize;
    pw.SetScParams(sc);
    prmsMapPw map;
    map.m_gamma = 100;
    map.m_saturationLevel = 255;
    pw.SetMapCompressionParams(map);
    pw.SetDopplerParams(settings());
    prmsPwSpectrum s;
    s.m_lrp = 16 * kPrp;
    pw.SetSpectrumParams(s);
    pw.CalcAll();
}

// A flow of two tones with some noise, gate by gate.
std::vector<short> packets(int count)
{
    std::vector<short> rf(std::size_t(count) * kGate);
    unsigned seed = 12345;
    for (int k = 0; k < count; ++k)
        for (int i = 0; i < kGate; ++i) {
            seed = seed * 1103515245u + 12345u;
            const double theta = 2 * std::numbers::pi * 0.25 * i;
            const double phi1 = 2 * std::numbers::pi * 1500.0 * k * kPrp * 1e-6;
            const double phi2 = 2 * std::numbers::pi * -4000.0 * k * kPrp * 1e-6;
            rf[std::size_t(k) * kGate + std::size_t(i)] =
                short(800 * std::cos(theta - phi1) + 300 * std::cos(theta - phi2) + int(seed >> 24) - 128);
        }
    return rf;
}

void spectralProcess(benchmark::State& state)
{
    WaveOutMemorySink sink(true, false);
    platform::setWaveOutBackend(&sink);
    DopplerAudio audio(800, 50);
    audio.init(44100, 16, 2, nullptr, nullptr);
    PWProcessor pw;
    pw.SetSoundDriver(&audio);
    configure(pw);
    const int count = 4096;
    const std::vector<short> rf = packets(count);
    long done = 0;
    long lines = 0;
    for (auto _ : state) {
        const auto* packet = reinterpret_cast<const unsigned char*>(&rf[std::size_t(done % count) * kGate]);
        lines += pw.Process(packet, true, 0, false);
        ++done;
    }
    state.SetItemsProcessed(done);
    state.counters["packets/s"] = benchmark::Counter(double(done), benchmark::Counter::kIsRate);
    state.counters["lines/s"] = benchmark::Counter(double(lines), benchmark::Counter::kIsRate);
    audio.shutdown();
    platform::setWaveOutBackend(nullptr);
}

std::vector<double> signal(int n)
{
    std::vector<double> v(std::size_t(2 * n));
    for (int i = 0; i < 2 * n; ++i)
        v[std::size_t(i)] = std::sin(0.37 * i) + 0.25 * std::cos(1.9 * i);
    return v;
}

void oursTransform(benchmark::State& state)
{
    const std::vector<double> in = signal(kFftSize);
    FourierTransform fft;
    fft.initFFT(kFftSize, 1);
    for (int k = 0; k < kFftSize; ++k) {
        fft.setFFTInputR(k, in[std::size_t(2 * k)]);
        fft.setFFTInputI(k, in[std::size_t(2 * k + 1)]);
    }
    for (auto _ : state) {
        fft.perform(kFftSize);
        benchmark::DoNotOptimize(fft.getFFTOutputR(3));
    }
    state.SetItemsProcessed(state.iterations() * kFftSize);
}

void referenceTransform(benchmark::State& state)
{
    const std::vector<double> in = signal(kFftSize);
    fftw_complex* input = fftw_alloc_complex(kFftSize);
    fftw_complex* output = fftw_alloc_complex(kFftSize);
    fftw_plan plan = fftw_plan_dft_1d(kFftSize, input, output, FFTW_BACKWARD, FFTW_ESTIMATE);
    for (int k = 0; k < kFftSize; ++k) {
        input[k][0] = in[std::size_t(2 * k)];
        input[k][1] = in[std::size_t(2 * k + 1)];
    }
    for (auto _ : state) {
        fftw_execute(plan);
        benchmark::DoNotOptimize(output[3][0]);
    }
    state.SetItemsProcessed(state.iterations() * kFftSize);
    fftw_destroy_plan(plan);
    fftw_free(input);
    fftw_free(output);
}

void fillRing(double* ringI, double* ringQ)
{
    for (int i = 0; i < PWProcessor::kRingLength; ++i) {
        ringI[i] = 40 * std::sin(0.3 * i) + 3 * std::cos(2.1 * i);
        ringQ[i] = 40 * std::cos(0.3 * i) - 2 * std::sin(1.3 * i);
    }
}

void oursLine(benchmark::State& state)
{
    LineStage pw;
    configure(pw);
    fillRing(pw.ringI(), pw.ringQ());
    unsigned char out[kFftSize];
    for (auto _ : state) {
        pw.FFT(kFftSize, pw.ringI(), pw.ringQ(), out);
        benchmark::DoNotOptimize(out[5]);
    }
    state.SetItemsProcessed(state.iterations() * kFftSize);
}

// The same line written directly: window, FFTW, log magnitude, byte clamp.
void referenceLine(benchmark::State& state)
{
    std::vector<double> ringI(PWProcessor::kRingLength), ringQ(PWProcessor::kRingLength);
    fillRing(ringI.data(), ringQ.data());
    std::vector<double> window(kFftSize);
    DopplerProcessor::CalcWindow(window.data(), kFftSize, 0);
    fftw_complex* input = fftw_alloc_complex(kFftSize);
    fftw_complex* output = fftw_alloc_complex(kFftSize);
    fftw_plan plan = fftw_plan_dft_1d(kFftSize, input, output, FFTW_BACKWARD, FFTW_ESTIMATE);
    const prmsMapPw map;
    const double reject = map.m_reject / 10.0, scale = 255.0 / (map.m_dynamicRange / 10.0);
    unsigned char out[kFftSize];
    for (auto _ : state) {
        int at = 0;
        for (int k = 0; k < kFftSize; ++k) {
            input[k][0] = ringQ[std::size_t(at)] * window[std::size_t(k)];
            input[k][1] = ringI[std::size_t(at)] * window[std::size_t(k)];
            at = at == 0 ? PWProcessor::kRingLength - 1 : at - 1;
        }
        fftw_execute(plan);
        for (int j = 0; j < kFftSize; ++j) {
            const double v =
                (20 * std::log10(std::sqrt(output[j][0] * output[j][0] + output[j][1] * output[j][1]) + 1) - reject) *
                scale;
            out[j] = v <= 0 ? 0 : v >= 255 ? 255 : static_cast<unsigned char>(v);
        }
        benchmark::DoNotOptimize(out[5]);
    }
    state.SetItemsProcessed(state.iterations() * kFftSize);
    fftw_destroy_plan(plan);
    fftw_free(input);
    fftw_free(output);
}
} // namespace

BENCHMARK(spectralProcess)->Name("spectral/process")->UseRealTime();
BENCHMARK(oursTransform)->Name("ours/spectral_transform128")->UseRealTime();
BENCHMARK(referenceTransform)->Name("reference/spectral_transform128")->UseRealTime();
BENCHMARK(oursLine)->Name("ours/spectral_line128")->UseRealTime();
BENCHMARK(referenceLine)->Name("reference/spectral_line128")->UseRealTime();
