// The colour-flow road in velocity mode with flash suppression, upsampling by
// 2, median 3 and blur 5: 128 lines x 12 ensemble members x 1024 RF samples
// (256 samples out) into an 800 x 600 convex image. The whole frame
// (ColorProcessor::Process) reports colour frames/s; each stage
// (demodulation and range gate, wall matrices, autocorrelation, spatial
// filters, upsampling through encoding, scan conversion) its time per frame.
// The wall matrices run beside two Eigen products on one thread (E x E by
// E x 2LS, I and Q side by side), and the spatial filters beside OpenCV's
// medianBlur and GaussianBlur on the same float images, compared as
// ours/<stage> against reference/<stage>.

#include "imgchain/ColorProcessor.h"
#include "sysutil/KvzProbe.h"

#include <Eigen/Dense>
#include <benchmark/benchmark.h>

#if defined(KVZ_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace
{
constexpr int kEnsemble = 12;
constexpr int kRfSamples = 1024;
constexpr int kSamples = 256;
constexpr int kWidth = 800;
constexpr int kHeight = 600;

// Opens the stages for timing one by one.
class Stages : public ColorProcessor {
public:
    Stages()
    {
        probe.m_type = 0;
        probe.m_numberOfElements = 128;
        probe.m_pitch = 400;
        probe.m_radius = 60000;
        probe.m_maxSteerAngle = 30000;
        prmsScanConvert sc;
        sc.m_microns = UPoint(200, 200);
        sc.m_origin = UPoint(kWidth / 2, -275);
        sc.m_samplingFreq = 2500000;
        sc.m_lineDensity = 128;
        sc.m_imageRect = URect(0, 0, 127, kSamples);
        prmsColorDoppler d;
        d.m_prp = 250;
        d.m_ensemble = kEnsemble;
        d.m_windowFactor = 2;
        d.m_cutoffFreq = 20;
        d.m_txFreq = 5000000;
        d.m_rfDecimation = 2;
        d.m_numRfSamples = kRfSamples;
        d.m_wallFilterCutoff = 300;
        d.m_wallFilterOrder = 2;
        d.m_wallFilterOrderColor = 3;
        d.m_upsampling = 2;
        prmsFilterColor f;
        f.m_dopplerGain = 60;
        f.m_digitalGainRange = 40;
        f.m_median = 3;
        f.m_blur = 5;
        f.m_edgeSmooth = 3;
        f.m_stickFilterSize = 10;
        f.m_stickResultSize = 10;
        f.m_persistence = 4;
        f.m_preScanFilter = 1;
        f.m_flashSuppress = 2;
        prmsColorThresholds t;
        t.m_minR0 = 100;
        t.m_maxR0 = 400;
        t.m_maxR0Clutter = 900;
        t.m_minR0Noise = 1;
        SetProbe(&probe);
        SetImageDimensions(kWidth, kHeight);
        SetScParams(sc);
        SetDopplerParams(d);
        SetFilterParams(f);
        SetThresholdParams(t);
        SetDopplerMode(DOPPLER_VELOCITY);
        CalcAll();
        rf = frame();
        ok = Process(bytes(), true, 0);
    }

    const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(rf.data()); }
    int lines() const { return m_colorLines; }
    int estimated() const { return m_colorSamples - m_gateFactor; }

    void demodulateAndGate()
    {
        for (int line = 0; line < m_colorLines; ++line) {
            DemodulateLine(rf.data(), line);
            for (int s = 0; s < estimated(); ++s)
                GateSample(s);
        }
    }
    void wallMatrices()
    {
        for (int n = m_colorLines * estimated(); n > 0; --n)
            ApplyWallMatrices();
    }
    void autoCorrelation()
    {
        float v = 0, p = 0, re = 0, im = 0;
        for (int n = m_colorLines * estimated(); n > 0; --n) {
            AutoCorrelate(kEnsemble, m_ensI.data(), m_ensQ.data(), nullptr, &p, &re, &im);
            AutoCorrelate(kEnsemble, m_powerI.data(), m_powerQ.data(), nullptr, &p, nullptr, nullptr);
            AutoCorrelate(kEnsemble, m_velocityI.data(), m_velocityQ.data(), &v, nullptr, &re, &im);
        }
        benchmark::DoNotOptimize(v + p + re + im);
    }
    void spatial() { SmoothEstimates(); }
    void upsampleToEncoding() { UpsampleAndEncode(); }
    void conversion() { GenerateDopplerImages(); }

    const std::vector<float>& wallPower() const { return m_wallMatrixPower; }
    const std::vector<float>& wallVelocity() const { return m_wallMatrixVelocity; }
    std::vector<float>& estimate(int which)
    {
        std::vector<float>* images[] = {&m_r1ReImg, &m_r1ImImg, &m_varianceImg, &m_clutterImg, &m_powerImg};
        return *images[which];
    }

    bool ok = false;

private:
    // Moving scatterers under speckle: each member's phase advances by a
    // depth-dependent step on a random-amplitude carrier.
    std::vector<std::int16_t> frame() const
    {
        std::mt19937 random(11);
        std::normal_distribution<double> amplitude(0.0, 3000.0);
        const int L = m_colorLines;
        std::vector<std::int16_t> out(std::size_t(L) * kEnsemble * kRfSamples);
        std::vector<double> speckle(kRfSamples);
        for (int l = 0; l < L; ++l) {
            for (auto& a : speckle)
                a = amplitude(random);
            for (int k = 0; k < kEnsemble; ++k)
                for (int i = 0; i < kRfSamples; ++i) {
                    const double phase = 0.5 * std::numbers::pi * i - k * (0.3 + 0.002 * i);
                    out[(std::size_t(l) * kEnsemble + k) * kRfSamples + i] =
                        std::int16_t(std::clamp(speckle[std::size_t(i)] * std::cos(phase), -32000.0, 32000.0));
                }
        }
        return out;
    }

    KvzProbe probe;
    std::vector<std::int16_t> rf;
};

void frames(benchmark::State& state)
{
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

template <void (Stages::*stage)()>
void BM_Stage(benchmark::State& state)
{
    Stages s;
    if (!s.ok)
        state.SkipWithError("frame refused");
    for (auto _ : state) {
        (s.*stage)();
        benchmark::ClobberMemory();
    }
    frames(state);
}

void BM_Frame(benchmark::State& state)
{
    Stages s;
    if (!s.ok)
        state.SkipWithError("frame refused");
    for (auto _ : state)
        benchmark::DoNotOptimize(s.Process(s.bytes(), true, 0));
    frames(state);
}

void BM_WallReference(benchmark::State& state)
{
    Eigen::setNbThreads(1);
    Stages s;
    using RowMajor = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
    const Eigen::Map<const RowMajor> power(s.wallPower().data(), kEnsemble, kEnsemble);
    const Eigen::Map<const RowMajor> velocity(s.wallVelocity().data(), kEnsemble, kEnsemble);
    const int columns = 2 * s.lines() * s.estimated();
    const RowMajor ensembles = RowMajor::Random(kEnsemble, columns);
    RowMajor outPower(kEnsemble, columns), outVelocity(kEnsemble, columns);
    for (auto _ : state) {
        outPower.noalias() = power * ensembles;
        outVelocity.noalias() = velocity * ensembles;
        benchmark::ClobberMemory();
    }
    frames(state);
}

#if defined(KVZ_BENCH_OPENCV)
void BM_SpatialReference(benchmark::State& state)
{
    cv::setNumThreads(1);
    Stages s;
    std::vector<cv::Mat> images;
    for (int i = 0; i < 5; ++i)
        images.emplace_back(s.lines(), kSamples, CV_32F, s.estimate(i).data());
    cv::Mat scratch(s.lines(), kSamples, CV_32F);
    // As the processor: median 3 and a 5 x 5 Gaussian of sigma 2 on R1 and
    // the variance, a 3 x 3 Gaussian of sigma 1 on the two powers.
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i) {
            cv::medianBlur(images[std::size_t(i)], scratch, 3);
            cv::GaussianBlur(scratch, images[std::size_t(i)], cv::Size(5, 5), 2.0, 2.0);
        }
        for (int i = 3; i < 5; ++i) {
            images[std::size_t(i)].copyTo(scratch);
            cv::GaussianBlur(scratch, images[std::size_t(i)], cv::Size(3, 3), 1.0, 1.0);
        }
        benchmark::ClobberMemory();
    }
    frames(state);
}
#endif

void colourDopplerBenchRegisterAll()
{
    benchmark::RegisterBenchmark("ours/colour/frame", BM_Frame)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("ours/colour/demodulation_and_gate", BM_Stage<&Stages::demodulateAndGate>)
        ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("ours/colour/wall", BM_Stage<&Stages::wallMatrices>)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("ours/colour/autocorrelation", BM_Stage<&Stages::autoCorrelation>)
        ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("ours/colour/spatial", BM_Stage<&Stages::spatial>)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("ours/colour/upsampling_to_encoding", BM_Stage<&Stages::upsampleToEncoding>)
        ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("ours/colour/conversion", BM_Stage<&Stages::conversion>)
        ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("reference/colour/wall", BM_WallReference)->Unit(benchmark::kMillisecond)->UseRealTime();
#if defined(KVZ_BENCH_OPENCV)
    benchmark::RegisterBenchmark("reference/colour/spatial", BM_SpatialReference)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif
}

const bool registeredColourDoppler = (colourDopplerBenchRegisterAll(), true);
} // namespace
