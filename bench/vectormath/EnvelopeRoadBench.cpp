// The RF-to-envelope road of one B-mode frame: 256 lines x 8192 16-bit RF
// samples, demodulated into 16-bit I/Q (DemodulateNew), envelope-detected with
// a Q15 FIR (decimation 4 with 16 or 32 taps, decimation 8 with 32 taps) and
// multiplied by a gain curve (ApplyGain). Each kernel reports Msamples/s of
// its input (RF or I/Q samples; envelope samples for ApplyGain); the whole
// road reports frames/s. The same
// computation done the straightforward way (float mixing, FIR decimation by
// Eigen dot products, magnitude, gain) runs under "reference/..." names.
// The float envelope detector (float taps, any decimation) runs as the scalar
// form under "reference/float-envelope/..." and as the vectorised form, equal
// to it bit for bit, under "simd/float-envelope/...", at the decimations the
// displays use (1, 2, 4, 8) with the displays' 16 taps. The by-line float
// envelope of the processors' line road (float I/Q) runs window by window
// under "reference/envelope-line/..." and four windows at a time under
// "simd/envelope-line/...", equal bit for bit.

#include "vectormath/CVectormath.h"

#include <benchmark/benchmark.h>
#include <eigen3/Eigen/Core>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr int kLines = 256;
constexpr int kSamples = 8192;
constexpr int kMaxTaps = 32;
constexpr int kPad = kMaxTaps + 8; // windows of the last outputs read a little past a row

struct AlignedDeleter
{
    void operator()(void* p) const { CVectormath::aligned_free(p); }
};

template <typename T>
using Aligned = std::unique_ptr<T[], AlignedDeleter>;

template <typename T>
Aligned<T> alignedArray(std::size_t n)
{
    return Aligned<T>(static_cast<T*>(CVectormath::aligned_malloc(unsigned(n * sizeof(T)), 16)));
}

struct Variant
{
    const char* name;
    int decimation;
    int taps;
    void (*detect)(const short*, const short*, float*, const short*, int, int, int, int, int, int);
};

const Variant kVariants[] = {
    {"dec4_taps16", 4, 16, CVectormath::EnvelopDetectGenSSED4F4},
    {"dec4_taps32", 4, 32, CVectormath::EnvelopDetectGenSSED4F8},
    {"dec8_taps32", 8, 32, CVectormath::EnvelopDetectGenSSED8F4},
};

// Everything one frame needs, built once.
struct Frame
{
    int outSamples;
    int outStride;
    std::vector<float> floatTaps;
    Aligned<short> q15Taps;
    Aligned<short> rf, sinTable, cosTable, outI, outQ;
    Aligned<float> envelope, gains;
    Aligned<int> gained;

    explicit Frame(const Variant& v)
        : outSamples(kSamples / v.decimation), outStride((kSamples / v.decimation + 7) / 8 * 8)
    {
        std::mt19937 rnd(7);
        std::uniform_int_distribution<int> sample(-20000, 20000);
        const std::size_t n = std::size_t(kLines) * kSamples;
        rf = alignedArray<short>(n);
        outI = alignedArray<short>(n + kPad);
        outQ = alignedArray<short>(n + kPad);
        for (std::size_t k = 0; k < n; ++k)
            rf[k] = static_cast<short>(sample(rnd));
        std::fill(outI.get() + n, outI.get() + n + kPad, short(0));
        std::fill(outQ.get() + n, outQ.get() + n + kPad, short(0));
        sinTable = alignedArray<short>(kSamples);
        cosTable = alignedArray<short>(kSamples);
        for (int k = 0; k < kSamples; ++k) {
            const double phase = 2 * M_PI * 0.23 * k;
            sinTable[k] = static_cast<short>(32767 * std::sin(phase));
            cosTable[k] = static_cast<short>(32767 * std::cos(phase));
        }
        // A windowed-sinc low-pass; Q15 copies truncated toward zero, laid out
        // as the member expects.
        floatTaps.resize(v.taps);
        double sum = 0;
        for (int t = 0; t < v.taps; ++t) {
            const double x = t - (v.taps - 1) / 2.0;
            const double sinc = x == 0 ? 1.0 : std::sin(M_PI * x / v.decimation) / (M_PI * x / v.decimation);
            floatTaps[t] = float(sinc * (0.54 - 0.46 * std::cos(2 * M_PI * t / (v.taps - 1))));
            sum += floatTaps[t];
        }
        for (float& t : floatTaps)
            t = float(t / sum);
        q15Taps = alignedArray<short>(2 * kMaxTaps);
        for (int t = 0; t < v.taps; ++t) {
            const auto q = static_cast<short>(floatTaps[t] * 32768.0f);
            if (v.decimation == 8) {
                q15Taps[t] = q;
            } else {
                q15Taps[8 * (t / 4) + t % 4] = q;
                q15Taps[8 * (t / 4) + t % 4 + 4] = q;
            }
        }
        envelope = alignedArray<float>(std::size_t(kLines) * outStride);
        gained = alignedArray<int>(std::size_t(kLines) * outStride);
        gains = alignedArray<float>(outStride);
        for (int k = 0; k < outStride; ++k)
            gains[k] = 1.0f + 0.002f * k;
    }

    void demodulate() { CVectormath::DemodulateNew(rf.get(), outQ.get(), outI.get(), sinTable.get(), cosTable.get(), kLines, kSamples); }

    void detect(const Variant& v)
    {
        v.detect(outI.get(), outQ.get(), envelope.get(), q15Taps.get(), kLines, kSamples, outStride, outSamples,
                 v.taps, v.decimation);
    }

    void gain()
    {
        for (int line = 0; line < kLines; ++line)
            CVectormath::ApplyGain(envelope.get() + std::size_t(line) * outStride, gains.get(),
                                   gained.get() + std::size_t(line) * outStride, outSamples);
    }
};

// ---- the straightforward reference ----------------------------------------------------

struct ReferenceRoad
{
    using Row = Eigen::Array<float, Eigen::Dynamic, 1>;
    Row sinF, cosF, lineI, lineQ, taps, env, gains;
    std::vector<int> gained;
    int decimation, outSamples;

    ReferenceRoad(const Frame& f, const Variant& v)
        : sinF(kSamples), cosF(kSamples), lineI(kSamples + kPad), lineQ(kSamples + kPad), taps(v.taps),
          env(f.outSamples), gains(f.outSamples), gained(std::size_t(kLines) * f.outSamples),
          decimation(v.decimation), outSamples(f.outSamples)
    {
        for (int k = 0; k < kSamples; ++k) {
            sinF[k] = f.sinTable[k] / 32768.0f;
            cosF[k] = f.cosTable[k] / 32768.0f;
        }
        for (int t = 0; t < v.taps; ++t)
            taps[t] = f.floatTaps[t];
        for (int k = 0; k < f.outSamples; ++k)
            gains[k] = f.gains[k];
        lineI.setZero();
        lineQ.setZero();
    }

    void run(const short* rf)
    {
        const Eigen::Index n = taps.size();
        for (int line = 0; line < kLines; ++line) {
            const Eigen::Map<const Eigen::Array<short, Eigen::Dynamic, 1>> in(rf + std::size_t(line) * kSamples,
                                                                                kSamples);
            const Row x = in.cast<float>();
            lineI.head(kSamples) = x * cosF;
            lineQ.head(kSamples) = x * sinF;
            for (int k = 0; k < outSamples; ++k) {
                const float i = lineI.segment(Eigen::Index(k) * decimation, n).matrix().dot(taps.matrix());
                const float q = lineQ.segment(Eigen::Index(k) * decimation, n).matrix().dot(taps.matrix());
                env[k] = std::sqrt(i * i + q * q);
            }
            const Row g = (env * gains).round();
            int* out = gained.data() + std::size_t(line) * outSamples;
            for (int k = 0; k < outSamples; ++k)
                out[k] = static_cast<int>(g[k]);
        }
    }
};

// ---- benchmarks -------------------------------------------------------------------------

constexpr double kFrameSamples = double(kLines) * kSamples;

void setThroughput(benchmark::State& state, double samplesPerIteration)
{
    state.SetItemsProcessed(std::int64_t(state.iterations() * samplesPerIteration));
    state.SetLabel("frame 256 x 8192");
}

void setFrames(benchmark::State& state)
{
    setThroughput(state, kFrameSamples);
    state.counters["frames/s"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(std::int64_t(state.iterations() * kFrameSamples * sizeof(short)));
}

void demodulateNew(benchmark::State& state)
{
    Frame f(kVariants[0]);
    for (auto _ : state) {
        f.demodulate();
        benchmark::DoNotOptimize(f.outI.get());
        benchmark::ClobberMemory();
    }
    setThroughput(state, kFrameSamples);
}

void envelope(benchmark::State& state, const Variant& v)
{
    Frame f(v);
    f.demodulate();
    for (auto _ : state) {
        f.detect(v);
        benchmark::DoNotOptimize(f.envelope.get());
        benchmark::ClobberMemory();
    }
    setThroughput(state, kFrameSamples); // input (I/Q) samples per frame
}

void applyGain(benchmark::State& state)
{
    Frame f(kVariants[0]);
    f.demodulate();
    f.detect(kVariants[0]);
    for (auto _ : state) {
        f.gain();
        benchmark::DoNotOptimize(f.gained.get());
        benchmark::ClobberMemory();
    }
    setThroughput(state, double(kLines) * f.outSamples);
}

void road(benchmark::State& state, const Variant& v)
{
    Frame f(v);
    for (auto _ : state) {
        f.demodulate();
        f.detect(v);
        f.gain();
        benchmark::DoNotOptimize(f.gained.get());
        benchmark::ClobberMemory();
    }
    setFrames(state);
}

void referenceRoad(benchmark::State& state, const Variant& v)
{
    Frame f(v);
    ReferenceRoad reference(f, v);
    for (auto _ : state) {
        reference.run(f.rf.get());
        benchmark::DoNotOptimize(reference.gained.data());
        benchmark::ClobberMemory();
    }
    setFrames(state);
}

// The float detector on the demodulated frame: the scalar form or the
// vectorised one, same taps, same outputs.
void floatEnvelope(benchmark::State& state, int decimation, bool vectorised)
{
    const Variant v{"float", decimation, 16, nullptr};
    Frame f(v);
    f.demodulate();
    const auto detect = vectorised ? CVectormath::EnvelopDetectGenVec : CVectormath::EnvelopDetectGen;
    // Every window inside its row: the last output's window ends at the row's end.
    const int outSamples = (kSamples - v.taps) / decimation + 1;
    for (auto _ : state) {
        detect(f.outI.get(), f.outQ.get(), f.envelope.get(), f.floatTaps.data(), kLines, kSamples, f.outStride,
               outSamples, v.taps, decimation);
        benchmark::DoNotOptimize(f.envelope.get());
        benchmark::ClobberMemory();
    }
    setThroughput(state, kFrameSamples);
    state.counters["frames/s"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}

// The by-line float envelope (float I/Q, lane-ordered sums) of the whole
// demodulated frame: window by window with Envelope, or four windows at a
// time with EnvelopeLine, same outputs.
void envelopeLine(benchmark::State& state, int decimation, bool vectorised)
{
    const Variant v{"float", decimation, 16, nullptr};
    Frame f(v);
    f.demodulate();
    const std::size_t n = std::size_t(kLines) * kSamples;
    const std::vector<float> inI(f.outI.get(), f.outI.get() + n);
    const std::vector<float> inQ(f.outQ.get(), f.outQ.get() + n);
    const int windows = (kSamples - v.taps) / decimation + 1;
    for (auto _ : state) {
        for (int line = 0; line < kLines; ++line) {
            const float* i = inI.data() + std::ptrdiff_t(line) * kSamples;
            const float* q = inQ.data() + std::ptrdiff_t(line) * kSamples;
            float* out = f.envelope.get() + std::ptrdiff_t(line) * f.outStride;
            if (vectorised) {
                CVectormath::EnvelopeLine(i, q, f.floatTaps.data(), v.taps, decimation, out, windows);
                continue;
            }
            for (int k = 0; k < windows; ++k)
                out[k] = CVectormath::Envelope(i + k * decimation, q + k * decimation, f.floatTaps.data(), v.taps);
        }
        benchmark::DoNotOptimize(f.envelope.get());
        benchmark::ClobberMemory();
    }
    setThroughput(state, kFrameSamples);
    state.counters["frames/s"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}

const bool kRegistered = [] {
    benchmark::RegisterBenchmark("simd/DemodulateNew", demodulateNew)->Unit(benchmark::kMillisecond)->UseRealTime();
    for (const Variant& v : kVariants) {
        benchmark::RegisterBenchmark((std::string("simd/envelope/") + v.name).c_str(), envelope, v)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    benchmark::RegisterBenchmark("simd/ApplyGain", applyGain)->Unit(benchmark::kMillisecond)->UseRealTime();
    for (const Variant& v : kVariants) {
        benchmark::RegisterBenchmark((std::string("simd/road/") + v.name).c_str(), road, v)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark((std::string("reference/road/") + v.name).c_str(), referenceRoad, v)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    for (int decimation : {1, 2, 4, 8}) {
        const std::string what = "float-envelope/dec" + std::to_string(decimation) + "_taps16";
        benchmark::RegisterBenchmark(("simd/" + what).c_str(), floatEnvelope, decimation, true)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark(("reference/" + what).c_str(), floatEnvelope, decimation, false)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
        const std::string line = "envelope-line/dec" + std::to_string(decimation) + "_taps16";
        benchmark::RegisterBenchmark(("simd/" + line).c_str(), envelopeLine, decimation, true)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark(("reference/" + line).c_str(), envelopeLine, decimation, false)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    return true;
}();
} // namespace
