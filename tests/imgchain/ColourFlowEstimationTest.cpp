#include "ColourTestSetups.h"

#include "adaptfilt/AllocationCounter.h"
#include "imgchain/CSPMatrixFilter.h"
#include "sysutil/sysutil.h"
#include "vectormath/CVectormath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>

using namespace colourtest;

namespace
{
constexpr float kFlowPi = std::numbers::pi_v<float>;

// The demodulated amplitude: half the RF amplitude, scaled by the 15-bit tables.
double demodulated(double amplitude)
{
    return amplitude / 2 * 32767.0 / 32768.0;
}

double powerDb(double magnitudeSquared)
{
    return 10 * std::log10(magnitudeSquared + 1);
}

struct FlowRoad : ::testing::Test {
    KvzProbe probe = linearProbe();
    ColourProbe p;
    int lines = 0;

    void SetUp() override { lines = scanParams().GetNumLines(&probe); }
    std::size_t at(int line, int sample) const { return std::size_t(line) * kSamples + std::size_t(sample); }
};
} // namespace

TEST(ColourAutoCorrelation, MatchesTheLagOneDefinitionForEveryEnsembleLength)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-100.0f, 100.0f);
    for (int n : {2, 3, 8, 10, 12, 16}) {
        std::vector<float> I(static_cast<std::size_t>(n)), Q(static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k) {
            I[std::size_t(k)] = value(random);
            Q[std::size_t(k)] = value(random);
        }
        std::complex<double> r1 = 0;
        double r0 = 0;
        for (int k = 0; k + 1 < n; ++k) {
            const std::complex<double> x(I[std::size_t(k)], Q[std::size_t(k)]);
            const std::complex<double> next(I[std::size_t(k + 1)], Q[std::size_t(k + 1)]);
            r1 += std::conj(x) * next;
            r0 += std::norm(x);
        }
        r1 /= n - 1;
        r0 /= n - 1;
        float variance = -1, power = -1, re = 0, im = 0;
        ColourProbe::AutoCorrelate(n, I.data(), Q.data(), &variance, &power, &re, &im);
        SCOPED_TRACE(n);
        EXPECT_NEAR(re, r1.real(), 1e-3 * std::abs(r1) + 1e-3);
        EXPECT_NEAR(im, r1.imag(), 1e-3 * std::abs(r1) + 1e-3);
        EXPECT_NEAR(variance, 1 - std::abs(r1) / r0, 1e-4);
        EXPECT_NEAR(power, powerDb(std::abs(r1)), 1e-3);
    }
    // Outputs are optional.
    const float one[2] = {1, 1};
    ColourProbe::AutoCorrelate(2, one, one, nullptr, nullptr, nullptr, nullptr);
}

TEST(ColourWallFilter, LandedMatrixKernelMatchesTheSinglePrecisionProduct)
{
    for (int n : {8, 10, 12, 16}) {
        std::vector<float> m(std::size_t(n * n)), I(16), Q(16), a(16), b(16), c(16), d(16);
        for (std::size_t i = 0; i < m.size(); ++i)
            m[i] = float(std::sin(double(i)));
        for (int k = 0; k < n; ++k) {
            I[std::size_t(k)] = float(k);
            Q[std::size_t(k)] = float(n - k);
        }
        DopplerProcessor::IIR_PerformMatrix(n, I.data(), Q.data(), a.data(), b.data(), m.data());
        CVectormath::IIRPerformMatrix(n, I.data(), Q.data(), c.data(), d.data(), m.data());
        for (int k = 0; k < n; ++k) {
            EXPECT_NEAR(a[std::size_t(k)], c[std::size_t(k)], 1e-3) << n;
            EXPECT_NEAR(b[std::size_t(k)], d[std::size_t(k)], 1e-3) << n;
        }
    }
}

TEST(ColourWallFilter, MatrixIsTheProjectionInitialisedFilterAndRemovesTheStateDirections)
{
    constexpr int E = 10;
    constexpr int order = 3;
    DopplerProcessor design;
    float b[order + 1], a[order + 1];
    ASSERT_TRUE(design.IIR_GenerateCoefs(order, b, a, 5000.0f, 400.0f, 0.0f, 2.0f, DopplerProcessor::IIR_HIGHPASS,
                                         DopplerProcessor::IIR_CHEBYSHEV));
    std::vector<float> m(E * E);
    ASSERT_TRUE(ColourProbe::GenerateMatrix(b, a, order, E, m.data()));

    CSPMatrixFilter filter(E);
    ASSERT_TRUE(filter.SetCoefficients(b, a, order));
    std::vector<double> ensemble(E), out;
    for (int k = 0; k < E; ++k)
        ensemble[std::size_t(k)] = 100 + 30 * k + 50 * std::cos(2.1 * k);
    ASSERT_TRUE(filter.ComputeInitState(ensemble, E));
    out.assign(E, 0.0);
    ASSERT_TRUE(filter.filter(ensemble, E, out));
    for (int i = 0; i < E; ++i) {
        double product = 0;
        for (int k = 0; k < E; ++k)
            product += double(m[std::size_t(i * E + k)]) * ensemble[std::size_t(k)];
        EXPECT_NEAR(product, out[std::size_t(i)], 1e-3);
    }
    Eigen::MatrixXd M(E, E);
    for (int i = 0; i < E; ++i)
        for (int k = 0; k < E; ++k)
            M(i, k) = m[std::size_t(i * E + k)];
    EXPECT_LT((filter.GetB().transpose() * M).cwiseAbs().maxCoeff(), 1e-4);
}

TEST(ColourRangeFilter, CutOffZeroAveragesAndOtherwiseSumsToOne)
{
    float taps[8];
    ColourProbe::GenerateCoeffs(0.0f, 8, taps);
    for (float t : taps)
        EXPECT_FLOAT_EQ(t, 1.0f / 8);
    ColourProbe::GenerateCoeffs(0.25f, 8, taps);
    float sum = 0;
    for (float t : taps)
        sum += t;
    EXPECT_NEAR(sum, 1.0f, 1e-6);
    EXPECT_GT(taps[4], taps[1]); // peaked at the centre tap
    EXPECT_FLOAT_EQ(taps[3], taps[5]);
}

TEST_F(FlowRoad, SettersRaiseTheirStagesFlags)
{
    configure(p, probe);
    ASSERT_FALSE(p.m_needDopplerCalc || p.NeedScanConversionCalc() || p.NeedFilterCalc());

    prmsScanConvert sc = scanParams();
    sc.m_microns.x = 301;
    p.SetScParams(sc);
    EXPECT_TRUE(p.NeedScanConversionCalc() && p.m_needDopplerCalc && !p.NeedFilterCalc());
    p.CalcAll();

    prmsFilterColor f = filterParams();
    f.m_persistence = 3;
    p.SetFilterParams(f);
    EXPECT_TRUE(p.NeedFilterCalc() && !p.m_needDopplerCalc && !p.NeedScanConversionCalc());
    p.CalcAll();

    prmsColorDoppler d = dopplerParams();
    d.m_cutoffFreq = 20;
    p.SetDopplerParams(d);
    EXPECT_TRUE(p.m_needDopplerCalc && !p.NeedFilterCalc() && !p.NeedScanConversionCalc());
    p.CalcAll();

    p.SetDopplerMode(DOPPLER_VELOCITY);
    EXPECT_FALSE(p.m_needDopplerCalc);
    p.SetDopplerMode(DOPPLER_POWER);
    EXPECT_TRUE(p.m_needDopplerCalc);
    p.CalcAll();

    prmsColorThresholds t;
    t.m_minR0 = 50;
    p.SetThresholdParams(t);
    EXPECT_FALSE(p.m_needDopplerCalc || p.NeedScanConversionCalc() || p.NeedFilterCalc());
    prmsColorThresholds held;
    p.GetThresholdParams(held);
    EXPECT_EQ(held.m_minR0, 50);
}

namespace
{
// Records the order in which CalcAll runs the stages.
struct StageOrder : ColorProcessor {
    std::string order;
    void CalcDoppler() override
    {
        order += "D";
        ColorProcessor::CalcDoppler();
    }
    void CalcScanConversion() override
    {
        order += "S";
        ColorProcessor::CalcScanConversion();
    }
};
} // namespace

TEST_F(FlowRoad, CalcAllRunsDopplerThenScanConversionThenDopplerForTheFilter)
{
    StageOrder s;
    s.SetProbe(&probe);
    s.SetImageDimensions(160, 128);
    s.SetScParams(scanParams());
    s.SetDopplerParams(dopplerParams());
    s.SetFilterParams(filterParams());
    s.CalcAll();
    EXPECT_EQ(s.order, "DSD");
    s.order.clear();
    s.CalcAll();
    EXPECT_EQ(s.order, "");
}

TEST_F(FlowRoad, RecalculationPreparesTablesAndClearsHistories)
{
    prmsColorDoppler d = dopplerParams();
    d.m_upsampling = 7;
    d.m_windowFactor = 4;
    configure(p, probe, d);
    EXPECT_EQ(p.m_upFactor, 5);
    ASSERT_EQ(p.m_rangeFilter.size(), 16u); // 4 RF samples per output sample x 4
    EXPECT_FLOAT_EQ(p.m_rangeFilter[0], 1.0f / 16);
    EXPECT_NEAR(p.m_linearGain, 9.0, 1e-5);
    // No wall filter designed: the matrices pass the ensemble.
    for (int i = 0; i < kEnsemble; ++i)
        EXPECT_EQ(p.m_wallMatrixPower[std::size_t(i * kEnsemble + i)], 1.0f);

    ASSERT_TRUE(p.Process(bytes(frame(8000, advancing(kFlowPi / 2))), true, 0));
    ASSERT_NE(p.plane(0)[5], 127);
    p.ForceAllCalcs();
    p.CalcAll();
    for (std::size_t i = 0; i < p.planeSize(); ++i) {
        ASSERT_EQ(p.plane(0)[i], 127);
        ASSERT_EQ(p.plane(1)[i], 0);
        ASSERT_EQ(p.plane(2)[i], 0);
    }
    EXPECT_TRUE(std::all_of(p.m_upPower.begin(), p.m_upPower.end(), [](float v) { return v == 0; }));
}

TEST_F(FlowRoad, DesignedWallMatricesComeFromTheChebyshevHighPass)
{
    prmsColorDoppler d = dopplerParams();
    d.m_wallFilterCutoff = 400;
    d.m_wallFilterOrder = 2;
    d.m_wallFilterOrderColor = 3;
    configure(p, probe, d);
    DopplerProcessor design;
    float b[4], a[4];
    ASSERT_TRUE(design.IIR_GenerateCoefs(3, b, a, 5000.0f, 400.0f, 0.0f, 2.0f, 2, 1));
    std::vector<float> expected(kEnsemble * kEnsemble);
    ASSERT_TRUE(ColourProbe::GenerateMatrix(b, a, 3, kEnsemble, expected.data()));
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_FLOAT_EQ(p.m_wallMatrixVelocity[i], expected[i]);
    EXPECT_NE(p.m_wallMatrixPower, p.m_wallMatrixVelocity);
}

TEST_F(FlowRoad, ConstantEnsembleHasNoVarianceAndThePowerOfItsSquaredMagnitude)
{
    configure(p, probe);
    ASSERT_TRUE(p.Process(bytes(frame(2000, advancing(0))), true, 0));
    const double x = demodulated(2000) * 9; // after the gain
    for (int line : {0, lines - 1})
        for (int s : {0, 7, kSamples - 3}) {
            EXPECT_NEAR(p.m_upPower[at(line, s)], powerDb(x * x), 0.01);
            EXPECT_NEAR(p.plane(1)[at(line, s)], 0, 1); // variance byte
        }
}

TEST_F(FlowRoad, QuarterTurnAdvanceGivesHalfTheNyquistVelocityOfTheOppositeSign)
{
    configure(p, probe);
    const struct {
        float advance;
        float velocity;
    } cases[] = {{kFlowPi / 2, -0.5f}, {-kFlowPi / 2, 0.5f}, {kFlowPi / 4, -0.25f}};
    for (const auto& c : cases) {
        ASSERT_TRUE(p.Process(bytes(frame(4000, advancing(c.advance))), true, 0));
        EXPECT_NEAR(p.m_upVelocity[at(3, 6)], c.velocity, 1e-3) << c.advance;
        EXPECT_EQ(p.plane(0)[at(3, 6)], std::uint8_t((c.velocity + 1) * 127)) << c.advance;
    }
}

TEST_F(FlowRoad, ClutterRotationRemovesTheFlashFractionFromTheVelocityOnly)
{
    const struct {
        int flashSuppress;
        float velocity;
    } cases[] = {{0, -0.5f}, {1, -0.4f}, {10, 0.0f}};
    for (const auto& c : cases) {
        prmsFilterColor f = filterParams();
        f.m_flashSuppress = c.flashSuppress;
        ColourProbe q;
        configure(q, probe, dopplerParams(), f);
        ASSERT_TRUE(q.Process(bytes(frame(4000, advancing(kFlowPi / 2))), true, 0));
        EXPECT_NEAR(q.m_upVelocity[at(2, 5)], c.velocity, 0.01) << c.flashSuppress;
        // The power path is turned back: its power stays that of the ensemble.
        const double x = demodulated(4000) * 9;
        EXPECT_NEAR(q.m_upPower[at(2, 5)], powerDb(x * x), 0.05) << c.flashSuppress;
    }
}

TEST_F(FlowRoad, PersistenceZeroAndTenKeepTheFrameAndFiveAveragesIt)
{
    const auto first = frame(4000, advancing(0));
    const auto second = frame(1000, advancing(0));
    const double one = powerDb(std::pow(demodulated(1000) * 9, 2));
    const double four = powerDb(std::pow(demodulated(4000) * 9, 2));
    // The memory starts at zero, so the first frame is persisted to half itself.
    for (const auto& [persistence, expected] : {std::pair{0, one}, {10, one}, {5, (one + four / 2) / 2}}) {
        prmsFilterColor f = filterParams();
        f.m_persistence = persistence;
        ColourProbe q;
        configure(q, probe, dopplerParams(), f);
        ASSERT_TRUE(q.Process(bytes(first), true, 0));
        ASSERT_TRUE(q.Process(bytes(second), true, 0));
        EXPECT_NEAR(q.m_upPower[at(1, 4)], expected, 0.01) << persistence;
    }
}

TEST_F(FlowRoad, ThresholdWeighsClutterAndTestsTheMinimumPower)
{
    configure(p, probe);
    const struct {
        int maxR0Clutter, minR0;
        float power, clutter, weight;
    } cases[] = {
        {0, 100, 9.0f, 80.0f, 0.0f},   // only the minimum-power test: below
        {0, 100, 11.0f, 80.0f, 1.0f},  // above, however strong the clutter
        {100, 100, 30.0f, 20.0f, 0.5f}, // clutter 10 dB over its limit halves the weight
        {100, 100, 15.0f, 20.0f, 0.0f}, // and then the power must reach twice the minimum
        {100, 100, 90.0f, 31.0f, 0.0f}, // more than 20 dB over the limit removes the pixel
        {100, 0, 5.0f, 8.0f, 1.0f},     // clutter under its limit
    };
    for (const auto& c : cases) {
        prmsColorThresholds t;
        t.m_maxR0Clutter = c.maxR0Clutter;
        t.m_minR0 = c.minR0;
        p.SetThresholdParams(t);
        EXPECT_FLOAT_EQ(p.Threshold(c.power, c.clutter), c.weight) << c.power << " " << c.clutter;
    }
}

TEST_F(FlowRoad, NoiseGateAppliesOnlyWithANoiseLimitAndNotToTissue)
{
    prmsColorThresholds t;
    t.m_minR0 = 2000; // far above any power of this frame
    for (const auto& [noise, mode, gated] :
         {std::tuple{0, DOPPLER_VELOCITY, false}, {1, DOPPLER_VELOCITY, true}, {1, DOPPLER_TISSUE, false}}) {
        t.m_minR0Noise = noise;
        ColourProbe q;
        q.SetDopplerMode(mode);
        configure(q, probe, dopplerParams(), filterParams(), t);
        ASSERT_TRUE(q.Process(bytes(frame(4000, advancing(kFlowPi / 2))), true, 0));
        EXPECT_EQ(q.plane(0)[at(2, 5)], gated ? 127 : 63) << noise << " " << mode;
    }
}

TEST_F(FlowRoad, TissueModeSkipsTheWallMatrices)
{
    prmsColorDoppler d = dopplerParams();
    d.m_wallFilterCutoff = 400;
    d.m_wallFilterOrder = 2;
    d.m_wallFilterOrderColor = 2;
    const auto still = frame(4000, advancing(0)); // pure clutter
    const double full = powerDb(std::pow(demodulated(4000) * 9, 2));
    for (const auto mode : {DOPPLER_VELOCITY, DOPPLER_TISSUE}) {
        ColourProbe q;
        q.SetDopplerMode(mode);
        configure(q, probe, d);
        ASSERT_TRUE(q.Process(bytes(still), true, 0));
        if (mode == DOPPLER_TISSUE)
            EXPECT_NEAR(q.m_upPower[at(2, 5)], full, 0.01);
        else
            EXPECT_LT(q.m_upPower[at(2, 5)], full / 4); // the wall filter took the clutter
    }
}

TEST_F(FlowRoad, LastWindowSamplesAreNotEstimatedAndPlanesSitAtTheGateDelay)
{
    prmsColorDoppler d = dopplerParams();
    d.m_windowFactor = 4; // 16 taps: the gate's centre lies one output sample in
    configure(p, probe, d);
    ASSERT_TRUE(p.Process(bytes(frame(4000, advancing(kFlowPi / 2))), true, 0));
    for (int line = 0; line < lines; ++line)
        for (int s = 0; s < kSamples; ++s) {
            const bool written = s >= 1 && s <= kSamples - 4;
            ASSERT_EQ(p.plane(0)[at(line, s)], written ? 63 : 127) << line << " " << s;
            ASSERT_EQ(p.plane(2)[at(line, s)], written ? 255 : 0) << line << " " << s;
        }
}

TEST_F(FlowRoad, DefaultThresholdsEncodeThePowerAsAboveOrBelowTheMinimum)
{
    // A power range of 0 would divide by zero; the plane says only above or below.
    configure(p, probe);
    ASSERT_TRUE(p.Process(bytes(frame(4000, advancing(kFlowPi / 2))), true, 0));
    EXPECT_EQ(p.plane(2)[at(0, 3)], 255);
    ASSERT_TRUE(p.Process(bytes(std::vector<std::int16_t>(std::size_t(lines) * kEnsemble * kRfSamples, 0)), true, 0));
    EXPECT_EQ(p.plane(2)[at(0, 3)], 0);
    EXPECT_EQ(p.plane(0)[at(0, 3)], 127);
}

TEST_F(FlowRoad, FlowModeKeepsOnePowerImagePerEnsembleIndexPastTheWallOrder)
{
    prmsColorDoppler d = dopplerParams();
    d.m_wallFilterOrder = 2; // no cut-off: the matrix still passes the ensemble
    p.SetDopplerMode(DOPPLER_FLOW);
    configure(p, probe, d);
    const auto rf = frame(4000, advancing(kFlowPi / 2));
    ASSERT_TRUE(p.Process(bytes(rf), true, 2));
    const double x2 = std::pow(demodulated(4000) * 9, 2);
    const std::size_t slice = std::size_t(lines) * kSamples;
    for (int k = 0; k < kEnsemble; ++k)
        EXPECT_NEAR(p.m_flowPower[std::size_t(k) * slice + at(1, 4)], k < 2 ? 0.0 : x2, x2 * 1e-3) << k;
    // Every index draws an image; the images of indices below the wall order are empty.
    const std::uint8_t* z = p.GetImageZ();
    const auto lit = [&] { return std::count_if(z, z + 160 * 128, [](std::uint8_t v) { return v != 0; }); };
    EXPECT_GT(lit(), 1000);
    ASSERT_TRUE(p.Process(bytes(rf), false, 1));
    EXPECT_EQ(lit(), 0);
    EXPECT_FALSE(p.Process(bytes(rf), false, kEnsemble));
    EXPECT_FALSE(p.Process(bytes(rf), false, -1));
}

TEST_F(FlowRoad, ThresholdChangeReachesThePlanesAtOnceButTheFlowTableOnlyAfterRecalculation)
{
    configure(p, probe);
    const auto rf = frame(4000, advancing(kFlowPi / 2));
    const std::uint8_t before = p.m_flowCompression.GetTable()[100];
    ASSERT_EQ(before, 255); // 40 dB above a reject level of 0
    prmsColorThresholds t;
    t.m_minR0 = 1000; // 100 dB
    p.SetThresholdParams(t);
    p.CalcAll();
    ASSERT_TRUE(p.Process(bytes(rf), true, 0));
    EXPECT_EQ(p.plane(2)[at(1, 4)], 0);
    EXPECT_EQ(p.m_flowCompression.GetTable()[100], before);
    p.ForceAllCalcs();
    p.CalcAll();
    EXPECT_EQ(p.m_flowCompression.GetTable()[100], 0);
}

TEST_F(FlowRoad, OnlyHeightsInStepsOfFourAndPreparedBuffersAreProcessed)
{
    const auto rf = frame(4000, advancing(kFlowPi / 2));
    EXPECT_FALSE(p.Process(bytes(rf), true, 0)); // before any recalculation
    configure(p, probe);
    EXPECT_FALSE(p.Process(nullptr, true, 0));
    p.SetImageDimensions(160, 478);
    p.ForceAllCalcs();
    p.CalcAll();
    EXPECT_FALSE(p.Process(bytes(rf), true, 0));
    p.SetImageDimensions(160, 480);
    p.ForceAllCalcs();
    p.CalcAll();
    EXPECT_TRUE(p.Process(bytes(rf), true, 0));
}

TEST_F(FlowRoad, SettingsWithoutAPulsePeriodOrAnEnsembleAreNotProcessed)
{
    for (const auto& [prp, ensemble] : {std::pair{0, kEnsemble}, {200, 1}}) {
        prmsColorDoppler d = dopplerParams();
        d.m_prp = prp;
        d.m_ensemble = ensemble;
        ColourProbe q;
        configure(q, probe, d);
        EXPECT_FALSE(q.Process(bytes(frame(4000, advancing(0))), true, 0)) << prp << " " << ensemble;
    }
}

TEST_F(FlowRoad, ColourBoxFollowsTheScannedAreaInsideTheImage)
{
    configure(p, probe);
    URect linearBox;
    p.GetColorBox(linearBox);
    EXPECT_LT(linearBox.left, linearBox.right);
    EXPECT_LT(linearBox.top, linearBox.bottom);
    EXPECT_GE(linearBox.left, 0);
    EXPECT_LE(linearBox.right, 159);

    // On a convex array the bottom edge bulges below its corners, and a deep
    // box is cropped to the image.
    KvzProbe convex = probeOf(0, 128, 400, 30000);
    prmsScanConvert sc = scanParams();
    sc.m_microns = UPoint(400, 400);
    sc.m_origin = UPoint(80, -75);
    sc.m_imageRect = URect(0, 10, 127, 10 + kSamples);
    ColourProbe q;
    q.SetProbe(&convex);
    q.SetImageDimensions(160, 128);
    q.SetScParams(sc);
    q.SetDopplerParams(dopplerParams());
    q.CalcAll();
    URect box;
    q.GetColorBox(box);
    int cornerY = 0, middleY = 0, x = 0;
    sysutil::GetPixelCoordinates(0, 10 + kSamples, x, cornerY, sc.m_microns, sc.m_origin, sc.m_samplingFreq, 0, 0,
                                 &convex, sc.m_soundVelocity);
    sysutil::GetPixelCoordinates(64, 10 + kSamples, x, middleY, sc.m_microns, sc.m_origin, sc.m_samplingFreq, 0, 0,
                                 &convex, sc.m_soundVelocity);
    ASSERT_GT(middleY, cornerY);
    EXPECT_EQ(box.bottom, std::min(middleY, 127));
    EXPECT_GE(box.left, 0);
    EXPECT_LE(box.right, 159);
}

TEST_F(FlowRoad, UpsampledLinesFillTheScanConvertedBox)
{
    prmsColorDoppler d = dopplerParams();
    d.m_upsampling = 2;
    configure(p, probe, d);
    // The last line flows the other way.
    const int last = lines - 1;
    const PhaseOf phase = [last](int line, int k) { return (line == last ? -kFlowPi / 2 : kFlowPi / 2) * k; };
    ASSERT_TRUE(p.Process(bytes(frame(4000, phase)), true, 0));
    URect box;
    p.GetColorBox(box);
    // Converted at twice the line density, the last line reaches the box's
    // right edge; a converter built for the plain density would show the
    // middle lines there.
    const std::uint8_t* y = p.GetImageY();
    const int row = (box.top + box.bottom) / 2;
    EXPECT_NEAR(y[row * 160 + box.left + 3], 63, 1);
    EXPECT_NEAR(y[row * 160 + box.right - 2], 190, 1);
    EXPECT_NEAR(p.GetImageT()[row * 160 + box.right - 2], 255, 1);
}

TEST(ColourUpsampling, InterpolatesBetweenLinesAndRepeatsTheLast)
{
    const float src[3] = {0, 10, 20};
    float dst[12];
    ColourProbe::UpsampleImage(dst, src, 3, 1, 4);
    const float expected[12] = {0, 2.5f, 5, 7.5f, 10, 12.5f, 15, 17.5f, 20, 20, 20, 20};
    for (int i = 0; i < 12; ++i)
        EXPECT_FLOAT_EQ(dst[i], expected[i]) << i;
    float copy[3];
    ColourProbe::UpsampleImage(copy, src, 3, 1, 1);
    EXPECT_EQ(copy[2], 20);
}

TEST(ColourFlashSuppression, ASingleFrameFlashGoesAndASustainedOneStays)
{
    float h1 = 0, h2 = 0, h3 = 0;
    // Pixel value per frame, and what suppression leaves.
    const float in[] = {10, 10, 2, -8, -8};
    const float out[] = {0, 10, 2, 2, -8};
    for (int f = 0; f < 5; ++f) {
        float pixel = in[f];
        ColourProbe::flashSupression(&pixel, &h1, &h2, &h3, 1);
        EXPECT_FLOAT_EQ(pixel, out[f]) << f;
    }
}

TEST(ColourSpatialFilter, MediansRemoveASpikeAndTheGaussianUsesAnOddKernel)
{
    constexpr int S = 11, L = 9;
    ColourProbe::FilterWork work;
    work.scratch.resize(S * L);
    work.pass.resize(S * L);
    for (int window : {3, 5}) {
        std::vector<float> image(S * L, 1.0f);
        image[4 * S + 5] = 50;
        ColourProbe::SpatialFiltering(image.data(), work, S, L, window, 1, 0, 0);
        EXPECT_FLOAT_EQ(image[4 * S + 5], 1.0f) << window;
    }
    // Kernel size 4 is taken as 5: an impulse spreads two pixels each way.
    std::vector<float> image(S * L, 0.0f);
    image[4 * S + 5] = 1;
    ColourProbe::SpatialFiltering(image.data(), work, S, L, 1, 4, 1.0f, 2.0f);
    double sum = 0;
    for (float v : image)
        sum += v;
    EXPECT_NEAR(sum, 1.0, 1e-5);
    EXPECT_GT(image[2 * S + 3], 0.0f);
    EXPECT_EQ(image[1 * S + 5], 0.0f);
    const auto w = [](int i, int j) { return std::exp(-i * i / 2.0 - j * j / 8.0); };
    EXPECT_NEAR(image[4 * S + 7] / image[4 * S + 5], w(0, 2), 1e-5);
    EXPECT_NEAR(image[6 * S + 5] / image[4 * S + 5], w(2, 0), 1e-5);
    // Border pixels keep their input.
    std::vector<float> ramp(S * L);
    for (int i = 0; i < S * L; ++i)
        ramp[std::size_t(i)] = float(i % 7);
    const auto kept = ramp;
    ColourProbe::SpatialFiltering(ramp.data(), work, S, L, 1, 5, 1.0f, 1.0f);
    EXPECT_EQ(ramp[0], kept[0]);
    EXPECT_EQ(ramp[S + 1], kept[S + 1]);
    EXPECT_EQ(ramp[(L - 1) * S + 6], kept[(L - 1) * S + 6]);
}

// Every half width (the unrolled 3 and 5 and the general 7) and every
// width's tail of fewer than four samples, against a plain double-precision
// separable convolution; pixels within a half kernel of an edge stay as read.
TEST(ColourSpatialFilter, GaussianMatchesPlainConvolutionAtEveryWidth)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    ColourProbe::FilterWork work;
    const float sigmaLine = 1.3f, sigmaSample = 0.8f;
    for (int k : {3, 5, 7}) {
        const int h = k / 2;
        const auto taps = [&](float sigma) {
            std::vector<double> t(static_cast<std::size_t>(k));
            double sum = 0;
            for (int i = -h; i <= h; ++i)
                sum += t[std::size_t(i + h)] = std::exp(-double(i * i) / (2.0 * sigma * sigma));
            for (double& v : t)
                v /= sum;
            return t;
        };
        const auto wl = taps(sigmaLine), ws = taps(sigmaSample);
        for (int S = k + 1; S <= k + 13; ++S)
            for (int L : {k + 1, k + 4}) {
                std::vector<float> image(std::size_t(S * L));
                for (float& v : image)
                    v = value(rng);
                const auto in = image;
                work.scratch.resize(image.size());
                ColourProbe::SpatialFiltering(image.data(), work, S, L, 1, k, sigmaLine, sigmaSample);
                for (int y = 0; y < L; ++y)
                    for (int x = 0; x < S; ++x) {
                        const std::size_t at = std::size_t(y * S + x);
                        if (y < h || y >= L - h || x < h || x >= S - h) {
                            ASSERT_EQ(image[at], in[at]) << k << " " << S << "x" << L << " at " << x << "," << y;
                            continue;
                        }
                        double want = 0;
                        for (int j = -h; j <= h; ++j)
                            for (int i = -h; i <= h; ++i)
                                want += wl[std::size_t(j + h)] * ws[std::size_t(i + h)] *
                                        in[std::size_t((y + j) * S + x + i)];
                        ASSERT_NEAR(image[at], want, 1e-5) << k << " " << S << "x" << L << " at " << x << "," << y;
                    }
            }
    }
}

TEST_F(FlowRoad, FramesAllocateNothing)
{
    prmsColorDoppler d = dopplerParams();
    d.m_upsampling = 2;
    d.m_wallFilterCutoff = 400;
    d.m_wallFilterOrder = 2;
    d.m_wallFilterOrderColor = 2;
    prmsFilterColor f = filterParams();
    f.m_preScanFilter = 1;
    f.m_flashSuppress = 2;
    f.m_median = 3;
    f.m_blur = 5;
    f.m_edgeSmooth = 3;
    f.m_stickFilterSize = 10;
    f.m_stickResultSize = 10;
    f.m_persistence = 4;
    prmsColorThresholds t;
    t.m_minR0Noise = 1;
    t.m_maxR0 = 400;
    configure(p, probe, d, f, t);
    const auto rf = frame(4000, advancing(kFlowPi / 3));
    asrtest::AllocationCounter counter;
    ASSERT_TRUE(p.Process(bytes(rf), true, 0));
    ASSERT_TRUE(p.Process(bytes(rf), true, 0));
    EXPECT_EQ(counter.count(), 0);
}
