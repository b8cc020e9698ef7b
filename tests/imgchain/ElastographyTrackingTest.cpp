#include "FibroTestSetups.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <type_traits>

namespace {
constexpr double kShearOmega = 2 * std::numbers::pi * 75.0;

static_assert(!std::is_copy_constructible_v<FibroProcessor> && !std::is_copy_assignable_v<FibroProcessor>);

void readyForTracking(FibroProbe& f, const prmsFibro& p)
{
    f.SetImageDimensions(200, 300);
    f.SetFibroParams(p);
    f.CalcAll();
}

// The mean and the largest distance of the tracked displacement from
// expected over the lines that neither the untracked first lines nor the
// cleared edge lines of the smoothing filters reach (the first and last
// windows' stand-in rows read two lines further out).
struct TrackingError {
    double mean = 0.0, worst = 0.0;
};
TrackingError trackingError(FibroProbe& f, double expected)
{
    TrackingError e;
    int count = 0;
    for (int h = 0; h < f.windows(); ++h)
        for (int t = 6; t < f.ensemble() - 5; ++t) {
            const double d = f.at(f.displacement(), h, t) - expected;
            e.mean += d;
            e.worst = std::max(e.worst, std::abs(d));
            ++count;
        }
    e.mean /= count;
    return e;
}
} // namespace

TEST(ElastographySetup, SizesFollowTheLineTheUpsamplingAndTheWindow)
{
    struct Case {
        int samples, upsampling, window;
        int stride, upsampled, step, windows;
    };
    const Case cases[] = {
        {1000, 0, 32, 1000, 1000, 8, 119}, // (1000 - 32 - 20) / 8 + 1
        {1001, 1, 32, 1008, 2002, 8, 244},
        {1000, 2, 64, 1000, 4000, 16, 245},
        {1000, 3, 32, 1000, 1000, 8, 119}, // other repetitions: no upsampling
        {1000, 0, 0, 1000, 1000, 0, 0},    // no windows
        {1000, 0, 1000, 1000, 1000, 250, 0},
        {40, 0, 16, 40, 40, 4, 2}, // a line barely longer than the margin
    };
    for (const Case& c : cases) {
        FibroProbe f;
        prmsFibro p = fibroSettings(c.upsampling, c.samples);
        p.m_filteringWindowSize = c.window;
        readyForTracking(f, p);
        EXPECT_EQ(c.stride, f.lineStride()) << c.samples;
        EXPECT_EQ(c.upsampled, f.upsampled()) << c.samples;
        EXPECT_EQ(c.step, f.windowStep()) << c.window;
        EXPECT_EQ(c.windows, f.windows()) << c.samples << " " << c.upsampling << " " << c.window;
        EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(f.rf()) % 16);
    }
}

TEST(ElastographySetup, LockInTablesHoldThe75HzReferenceAtEachLineTime)
{
    FibroProbe f;
    readyForTracking(f, fibroSettings());
    for (int t : {0, 1, 33, 99}) {
        const double angle = kShearOmega * 400e-6 * t;
        EXPECT_NEAR(std::cos(angle), f.lockInCos()[t], 1e-6) << t;
        EXPECT_NEAR(std::sin(angle), f.lockInSin()[t], 1e-6) << t;
    }
    EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(f.lockInCos()) % 16);
    EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(f.displacement()) % 16);
}

TEST(ElastographySetup, AudioOpensForTheBurstButNeverPlaysIt)
{
    FibroProbe f;
    readyForTracking(f, fibroSettings());
    ASSERT_NE(nullptr, f.sink().device());
    const platform::WaveFormat& format = f.sink().device()->format();
    EXPECT_EQ(44100u, format.samplesPerSec);
    EXPECT_EQ(16, format.bitsPerSample);
    EXPECT_EQ(1, format.channels);
    EXPECT_NE(nullptr, f.burst());
    EXPECT_EQ(1764u, f.burstLength()); // 40 ms

    const Speckle speckle(1000);
    EXPECT_TRUE(f.Process(bytes(speckle.frame(100, 1000, 0.5))));
    EXPECT_EQ(0, f.sink().device()->blocksWritten());

    // A change of settings releases the arrays and closes the output until
    // the next CalcAll.
    prmsFibro p = fibroSettings();
    p.m_ensemble = 60;
    f.SetFibroParams(p);
    EXPECT_EQ(nullptr, f.sink().device());
    EXPECT_EQ(nullptr, f.burst());
    EXPECT_EQ(nullptr, f.displacement());
    f.CalcAll();
    EXPECT_NE(nullptr, f.sink().device());
}

TEST(ElastographyProcess, RefusesAFrameBeforeTheArraysExist)
{
    const Speckle speckle(1000);
    const std::vector<std::int16_t> frame = speckle.frame(100, 1000, 0.5);
    FibroProbe f;
    f.SetFibroParams(fibroSettings());
    EXPECT_FALSE(f.Process(bytes(frame)));
    f.CalcAll();
    EXPECT_FALSE(f.Process(nullptr));
    EXPECT_TRUE(f.Process(bytes(frame)));
    // A changed record withdraws the arrays again; an equal one does not.
    f.SetFibroParams(fibroSettings());
    EXPECT_TRUE(f.Process(bytes(frame)));
    f.SetFibroParams(fibroSettings(1));
    EXPECT_FALSE(f.Process(bytes(frame)));
    // No RF block, or a line size no block can have: nothing to track,
    // however often it is recalculated.
    for (int samples : {0, -5, std::numeric_limits<int>::max()}) {
        f.SetFibroParams(fibroSettings(2, samples));
        f.CalcAll();
        EXPECT_FALSE(f.Process(bytes(frame))) << samples;
        EXPECT_TRUE(std::isfinite(f.GetElasticity(0))) << samples;
    }
}

TEST(ElastographyProcess, FewWindowsOnlyCopyTheFrame)
{
    // 108 samples with 32-sample windows give 8 windows, no window size none.
    for (const auto& [samples, window] : {std::pair{108, 32}, std::pair{1000, 0}}) {
        FibroProbe f;
        prmsFibro p = fibroSettings(0, samples);
        p.m_filteringWindowSize = window;
        p.m_ensemble = 10;
        readyForTracking(f, p);
        ASSERT_LE(f.windows(), 8);
        std::vector<std::int16_t> frame(std::size_t(10 * samples));
        for (std::size_t i = 0; i < frame.size(); ++i)
            frame[i] = std::int16_t(i * 7);
        const std::vector<std::uint8_t> before = f.image();
        ASSERT_TRUE(f.Process(bytes(frame)));
        for (int line = 0; line < 10; ++line)
            EXPECT_EQ(0, std::memcmp(f.rf() + std::size_t(line) * f.lineStride(), frame.data() + line * samples,
                                     std::size_t(samples) * 2));
        EXPECT_EQ(before, f.image());
        EXPECT_EQ(0.0, f.GetElasticity(1));
    }
}

// The correlation of this speckle is a cosine of 5 samples' period under a
// Gaussian envelope, and the three-point cosine fit is biased by the
// envelope's curvature: by at most 0.018 samples (at fractions of 0.3 and
// 0.7), so the mean stays within 0.03. Single estimates also scatter, as
// echoes enter and leave a 32-sample window (about six periods); after the
// median and mean smoothing none strays by 0.1. Upsampled lines count in
// their own samples: the same depths give twice (four times) the numbers.
TEST(ElastographyTracking, SpeckleShiftedBySubSampleAmountsIsTrackedToThoseAmounts)
{
    struct Case {
        int upsampling, search, lineSkip;
        double shift;    // per line, in RF samples
        double expected; // tracked, in upsampled samples
    };
    const Case cases[] = {
        {0, 5, 1, 0.3, 0.3},
        {0, 5, 1, -0.7, -0.7},
        {0, 7, 1, 1.6, 1.6}, // the peak needs a neighbour on both sides
        {0, 3, 0, 0.25, 0.25}, // line skip 0 compares neighbours too
        {0, 9, 2, 1.3, 2.6},   // two lines apart
        {0, 1, 1, 0.4, 0.4},   // a search of 1 still tries three offsets
        {1, 5, 1, 0.3, 0.6},
        {1, 7, 1, -1.2, -2.4},
        {2, 9, 1, 0.45, 1.8},
    };
    for (const Case& c : cases) {
        FibroProbe f;
        prmsFibro p = fibroSettings(c.upsampling);
        p.m_searchSize = c.search;
        p.m_lineSkip = c.lineSkip;
        readyForTracking(f, p);
        const Speckle speckle(1000);
        ASSERT_TRUE(f.Process(bytes(speckle.frame(100, 1000, c.shift))));
        const double unit = 1 << c.upsampling;
        const TrackingError e = trackingError(f, c.expected);
        EXPECT_LT(std::abs(e.mean), 0.03 * unit) << "upsampling " << c.upsampling << " shift " << c.shift;
        EXPECT_LT(e.worst, 0.1 * unit) << "upsampling " << c.upsampling << " shift " << c.shift;
        EXPECT_EQ(0.0f, f.at(f.displacement(), 50, 0)); // never tracked, cleared by the median
        EXPECT_GT(f.at(f.correlation(), 50, 60), 0.9f);
    }
}

TEST(ElastographyTracking, SearchSizesOneAndThreeAreTheSameSearchAndFramesAreIndependent)
{
    const Speckle speckle(1000);
    const std::vector<std::int16_t> frame = speckle.frame(100, 1000, -0.35);
    std::vector<float> results[2];
    for (int s : {1, 3}) {
        FibroProbe f;
        prmsFibro p = fibroSettings();
        p.m_searchSize = s;
        p.m_lineSkip = 3; // four untracked lines, more than the median clears
        readyForTracking(f, p);
        ASSERT_TRUE(f.Process(bytes(frame)));
        results[s / 2].assign(f.displacement(), f.displacement() + f.windows() * f.ensemble());
        // Nothing of one frame's smoothing carries into the next.
        ASSERT_TRUE(f.Process(bytes(frame)));
        EXPECT_EQ(results[s / 2], std::vector<float>(f.displacement(), f.displacement() + f.windows() * f.ensemble()));
    }
    EXPECT_EQ(results[0], results[1]);
}

TEST(ElastographyTracking, SearchWiderThanTheMarginStaysOnTheLine)
{
    // 41 offsets reach 20 samples to either side, twice the margin: the
    // offsets that would leave the (upsampled) line are skipped, and the
    // true shift still wins.
    for (int upsampling : {0, 1}) {
        FibroProbe f;
        prmsFibro p = fibroSettings(upsampling);
        p.m_searchSize = 41;
        readyForTracking(f, p);
        const Speckle speckle(1000);
        ASSERT_TRUE(f.Process(bytes(speckle.frame(100, 1000, 1.0))));
        EXPECT_LT(trackingError(f, upsampling ? 2.0 : 1.0).worst, 0.1 * (1 << upsampling)) << upsampling;
    }
    // However wide the setting, the search is no wider than the line.
    FibroProbe f;
    prmsFibro p = fibroSettings(0, 80);
    p.m_filteringWindowSize = 16;
    p.m_ensemble = 10;
    p.m_searchSize = std::numeric_limits<int>::max();
    readyForTracking(f, p);
    const Speckle speckle(80);
    EXPECT_TRUE(f.Process(bytes(speckle.frame(10, 80, 0.5))));
}

TEST(ElastographyTracking, CosineFitOfTheCorrelationCurve)
{
    const double cosine[5] = {std::cos(0.6 * -2.3), std::cos(0.6 * -1.3), std::cos(0.6 * -0.3), std::cos(0.6 * 0.7),
                              std::cos(0.6 * 1.7)};
    struct Case {
        std::vector<double> curve;
        double offset, peak;
    };
    const Case cases[] = {
        {{0.5, 0.9, 0.5}, 0.0, 0.9},                   // symmetric: the integer offset
        {{0.1, 0.2, 0.6, 0.9, 0.6}, 1.0, 0.9},         // symmetric off centre
        {{0.9, 0.4, 0.1}, -0.83360, 0.92308},          // first offset: the missing neighbour counts 0
        {{cosine, cosine + 5}, 0.3, 1.0},              // a true cosine is fitted exactly
        {{-0.1, -0.2, -0.3}, -1.0, -0.1},              // no positive value: no fit
        {{0.2, 0.7, 0.7, 0.1}, -0.5, 0.77235},         // ties: the first maximum, fitted between
    };
    for (const Case& c : cases) {
        double offset = 0.0, peak = 0.0;
        FibroProbe::FitPeak(c.curve.data(), int(c.curve.size()), offset, peak);
        EXPECT_NEAR(c.offset, offset, 1e-3) << c.curve[0];
        EXPECT_NEAR(c.peak, peak, 1e-5) << c.curve[0];
    }
    // Neighbours far below zero put acos beyond its range: the fit stays finite.
    const double deep[3] = {-0.3, 0.1, -0.2};
    double offset = 0.0, peak = 0.0;
    FibroProbe::FitPeak(deep, 3, offset, peak);
    EXPECT_NEAR(0.5, offset, 1e-12);
    EXPECT_EQ(0.1, peak);
}

TEST(ElastographyStrain, LinearDisplacementRampGivesItsSlopeTimes100)
{
    for (double slope : {0.02, -0.005}) {
        FibroProbe f;
        readyForTracking(f, fibroSettings());
        for (int h = 0; h < f.windows(); ++h)
            for (int t = 0; t < f.ensemble(); ++t)
                f.at(f.displacement(), h, t) = float(0.4 + slope * h);
        f.CalcStrains();
        for (int h = 0; h < f.windows(); ++h)
            for (int t = 4; t < f.ensemble() - 4; ++t)
                ASSERT_NEAR(100 * slope, f.at(f.strain(), h, t), 1e-3 * std::abs(100 * slope)) << h << " " << t;
    }
}

// A shear wave u = A sin(w t - k z) displaces the tissue between lines by
// about A w T cos(w t - k z): its phase falls along depth by k per metre,
// wherever the strain is taken, so the phase gradient gives v = w / k.
TEST(ElastographyStiffness, ShearWavePhaseGradientGivesThreeTimesTheSpeedSquared)
{
    // Upsampling by 2 halves the depth of a window step; a repetition count
    // of 3 does not upsample at all, so its steps keep their depth.
    const std::pair<int, double> cases[] = {{0, 1.5}, {0, 3.0}, {0, 6.0}, {1, 3.0}, {3, 3.0}};
    for (const auto& [upsampling, speed] : cases) {
        FibroProbe f;
        readyForTracking(f, fibroSettings(upsampling));
        const double spacing = 8 / (40e6 * (upsampling == 1 ? 2 : 1)) * 1540 * 0.5; // depth of one window step
        const double k = kShearOmega / speed;
        for (int h = 0; h < f.windows(); ++h)
            for (int t = 0; t < f.ensemble(); ++t)
                f.at(f.displacement(), h, t) = float(0.5 * std::cos(kShearOmega * t * 400e-6 - k * h * spacing));
        f.CalcStrains();
        f.FilterData();
        EXPECT_NEAR(3 * speed * speed, f.GetElasticity(1), 0.1 * 3 * speed * speed) << upsampling << " " << speed;
        EXPECT_GT(f.GetElasticity(2), 99.0) << upsampling << " " << speed;
    }
}

TEST(ElastographyStiffness, NoPhaseSlopeOrNoWaveFrontAngleGivesZeroNotInfinity)
{
    FibroProbe f;
    prmsFibro p = fibroSettings();
    p.m_angle = 0;
    readyForTracking(f, p);
    // Every depth vibrates in phase: the wave does not travel.
    for (int h = 0; h < f.windows(); ++h)
        for (int t = 0; t < f.ensemble(); ++t)
            f.at(f.strain(), h, t) = float(std::cos(kShearOmega * t * 400e-6));
    f.FilterData();
    EXPECT_EQ(0.0, f.GetElasticity(1));
    EXPECT_EQ(0.0, f.GetElasticity(0));
    EXPECT_EQ(0.0, f.GetElasticity(3));
}

TEST(ElastographyStiffness, WaveFrontAngleGivesDepthOverTimeOnASquareImage)
{
    // A front drawn at 45 degrees across a square image crosses the tracked
    // depth span in the frame's time.
    FibroProbe f;
    readyForTracking(f, fibroSettings());
    f.SetImageDimensions(300, 300);
    f.CalcAll();
    // 1000 samples less the 24 left outside the windows and nLse = 4 steps.
    const double depth = (1000 - 24 - 4 * 8) / 40e6 * 1540 * 0.5;
    const double time = 400e-6 * 100;
    const double v = depth / time;
    EXPECT_NEAR(3 * v * v, f.GetElasticity(0), 1e-9);
    // Twice as wide an image shows the front twice as steep for the same speed.
    f.SetImageDimensions(600, 300);
    prmsFibro p = fibroSettings();
    p.m_angle = 63435; // atan 2
    f.SetFibroParams(p);
    f.CalcAll();
    EXPECT_NEAR(3 * v * v, f.GetElasticity(0), 1e-3 * 3 * v * v);
}
