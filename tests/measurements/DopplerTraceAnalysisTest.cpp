/*
 * Feeds synthetic envelopes to CDopplerTrace and checks the cycles it finds and the indices it
 * derives from them. Samples are FFT bins: with 128 bins the baseline is bin 64, and smaller bins
 * mean higher velocities. The helper analysed sets the scales, adds the samples and calls Analyze,
 * after which the tests query cycle points and values. Regular, inverted, flat, truncated and
 * degenerate traces are covered, as are indices out of range.
 */
#include "DopplerFixtures.h"

#include "Measurements/CDopplerTrace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Envelope = GeneratedEnvelope;

constexpr double kMsPerSample = 10;
constexpr double kVelocityPerBin = 0.01;

// The scales are set before the samples and Analyze comes last, because the cycle queries read its
// outcome. A negative velocityPerBin stands for an inverted spectrum.
CDopplerTrace analysed(const std::vector<double>& bins, double velocityPerBin = kVelocityPerBin)
{
    CDopplerTrace trace;
    trace.SetFFTSize(128);
    trace.SetVelocityPerBin(velocityPerBin);
    trace.SetMsPerSample(kMsPerSample);
    for (const double bin : bins)
        trace.AddSample(bin);
    trace.Analyze();
    return trace;
}

// Expected velocity in m/s: bin 54 gives 0.1 and bin 14 gives 0.5.
double velocity(double bin)
{
    return (64 - bin) * kVelocityPerBin;
}

TEST(DopplerTraceAnalysisTest, GeneratedCyclesStartAtTheirTroughsAndPeakAtTheTopOfTheRise)
{
    const std::vector<double> bins = Envelope::cycles(3);
    const CDopplerTrace trace = analysed(bins);
    ASSERT_EQ(trace.GetCycleCount(), 3);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(trace.GetCycleIndex(c, CDopplerTrace::Start), c * 100) << c;
        EXPECT_EQ(trace.GetCycleIndex(c, CDopplerTrace::Peak), c * 100 + 6) << c;
        EXPECT_EQ(trace.GetCycleIndex(c, CDopplerTrace::Minimum), c * 100) << c;
    }
    // A cycle ends on the sample where the next one starts.
    EXPECT_EQ(trace.GetCycleIndex(0, CDopplerTrace::End), 100);
    EXPECT_EQ(trace.GetCycleIndex(1, CDopplerTrace::End), 200);
    // The last cycle ends on the trough nearest the end of the trace.
    EXPECT_EQ(trace.GetCycleIndex(2, CDopplerTrace::End), 299);

    // The indices of cycle 0 over the same samples.
    double sum = 0;
    double gradient = 0;
    double integral = 0;
    // Stops before sample 100, which already belongs to cycle 1.
    for (int k = 0; k < 100; ++k) {
        sum += velocity(bins[k]);
        gradient += 4 * velocity(bins[k]) * velocity(bins[k]);
        // m/s times ms gives millimetres; the absolute value makes the integral independent of the
        // flow direction.
        integral += std::fabs(velocity(bins[k]) * kMsPerSample);
    }
    const double psv = 0.5;
    const double edv = 0.1;
    const double mean = sum / 100;
    // AT is 6 samples * 10 ms = 60 ms. HR is 60 over the cycle's 1000 ms, so it has to be
    // multiplied by 1000 to give beats per minute. RI comes to 0.8 and SD to 5.
    const std::pair<CDopplerTrace::TraceValue, double> expected[] = {
        {CDopplerTrace::PSV, psv},
        {CDopplerTrace::EDV, edv},
        {CDopplerTrace::AT, 60},
        {CDopplerTrace::RI, (psv - edv) / psv},
        {CDopplerTrace::PI, (psv - 0.1) / mean},
        {CDopplerTrace::SD, psv / edv},
        {CDopplerTrace::MV, mean},
        {CDopplerTrace::VTI, integral},
        {CDopplerTrace::PGr, 4 * psv * psv},
        {CDopplerTrace::HR, 60.0 / 1000},
        {CDopplerTrace::MGr, gradient / 100},
    };
    for (const auto& [kind, value] : expected)
        EXPECT_NEAR(trace.GetValue(0, kind), value, 1e-9) << kind;
}

TEST(DopplerTraceAnalysisTest, InvertedSpectrumFindsTheSameCyclesWithNegativeVelocities)
{
    const std::vector<double> bins = Envelope::cycles(3);
    const CDopplerTrace upright = analysed(bins);
    const CDopplerTrace inverted = analysed(bins, -kVelocityPerBin);
    ASSERT_EQ(inverted.GetCycleCount(), 3);
    for (int c = 0; c < 3; ++c) {
        for (const auto point : {CDopplerTrace::Start, CDopplerTrace::Peak, CDopplerTrace::Minimum, CDopplerTrace::End})
            EXPECT_EQ(inverted.GetCycleIndex(c, point), upright.GetCycleIndex(c, point)) << c << " " << point;
    }
    EXPECT_NEAR(inverted.GetValue(0, CDopplerTrace::PSV), -0.5, 1e-12);
    // The sign cancels in the ratio, while VTI below sums magnitudes, so both match the upright
    // trace.
    EXPECT_NEAR(inverted.GetValue(0, CDopplerTrace::RI), upright.GetValue(0, CDopplerTrace::RI), 1e-12);
    EXPECT_NEAR(inverted.GetValue(0, CDopplerTrace::VTI), upright.GetValue(0, CDopplerTrace::VTI), 1e-9);
}

TEST(DopplerTraceAnalysisTest, FlatAndZeroMeanTracesHaveNoCycle)
{
    EXPECT_EQ(analysed(std::vector<double>(50, 30)).GetCycleCount(), 0);
    // Bins as far above as below the baseline bin 64.
    std::vector<double> balanced;
    // Bins 44 and 84 are +0.2 and -0.2 m/s in equal number, so the mean is zero although the trace
    // is far from flat.
    for (int k = 0; k < 50; ++k)
        balanced.push_back(k % 2 ? 44 : 84);
    EXPECT_EQ(analysed(balanced).GetCycleCount(), 0);
    EXPECT_EQ(analysed({}).GetCycleCount(), 0);
}

TEST(DopplerTraceAnalysisTest, SystoleRunningToTheLastSampleEndsOnTheTroughWalkedBackFromTheEnd)
{
    // Velocities: 30 samples at 0.1, then 1.0, 1.2 (peak), 1.0, 0.9, 0.95, 1.0:
    // everything after the peak stays above the threshold.
    std::vector<double> bins(30, 64 - 10);
    for (const double v : {1.0, 1.2, 1.0, 0.9, 0.95, 1.0})
        bins.push_back(64 - v * 100);
    const CDopplerTrace trace = analysed(bins);
    ASSERT_EQ(trace.GetCycleCount(), 1);
    EXPECT_EQ(trace.GetCycleIndex(0, CDopplerTrace::Peak), 31);
    // Walking back from sample 35 the velocity falls from 1.0 over 0.95 to 0.9 at sample 33 and
    // rises again at 32, so 33 is the trough.
    EXPECT_EQ(trace.GetCycleIndex(0, CDopplerTrace::End), 33);
    // The last of the 30 low samples, directly before the rise.
    EXPECT_EQ(trace.GetCycleIndex(0, CDopplerTrace::Start), 29);

    // Falling to the very end: the last sample is the end.
    bins.resize(33);
    bins.push_back(64 - 85);
    EXPECT_EQ(analysed(bins).GetCycleIndex(0, CDopplerTrace::End), 33);
}

TEST(DopplerTraceAnalysisTest, IndicesGiveZeroInsteadOfDividingByZero)
{
    // A cycle that ends on the baseline: no S/D ratio.
    const std::vector<double> bins{64, 64, 64, 64, 64, 14, 64};
    const CDopplerTrace trace = analysed(bins);
    ASSERT_EQ(trace.GetCycleCount(), 1);
    EXPECT_EQ(trace.GetCycleIndex(0, CDopplerTrace::Start), 4);
    EXPECT_EQ(trace.GetCycleIndex(0, CDopplerTrace::End), 6);
    EXPECT_EQ(trace.GetValue(0, CDopplerTrace::EDV), 0);
    EXPECT_EQ(trace.GetValue(0, CDopplerTrace::SD), 0);
    // (0.5 - 0) / 0.5 = 1: the peak is the divisor here, so a zero end velocity does no harm.
    EXPECT_NEAR(trace.GetValue(0, CDopplerTrace::RI), 1, 1e-12);
    // From sample 4 to sample 6 are 2 * 10 ms = 20 ms.
    EXPECT_NEAR(trace.GetValue(0, CDopplerTrace::HR), 60.0 / 20, 1e-12);

    // Without a line period the cycle lasts no time: no heart rate.
    CDopplerTrace timeless;
    timeless.SetFFTSize(128);
    timeless.SetVelocityPerBin(kVelocityPerBin);
    timeless.SetMsPerSample(0);
    for (const double bin : bins)
        timeless.AddSample(bin);
    timeless.Analyze();
    ASSERT_EQ(timeless.GetCycleCount(), 1);
    EXPECT_EQ(timeless.GetValue(0, CDopplerTrace::HR), 0);
    EXPECT_EQ(timeless.GetValue(0, CDopplerTrace::VTI), 0);
}

TEST(DopplerTraceAnalysisTest, CyclesOutsideTheCountGiveZero)
{
    const CDopplerTrace trace = analysed(Envelope::cycles(1));
    ASSERT_EQ(trace.GetCycleCount(), 1);
    // With one cycle only index 0 is valid; -1 and the count itself are the nearest wrong ones.
    for (const int cycle : {-1, 1, 5}) {
        EXPECT_EQ(trace.GetValue(cycle, CDopplerTrace::PSV), 0) << cycle;
        EXPECT_EQ(trace.GetCycleIndex(cycle, CDopplerTrace::Peak), 0) << cycle;
    }
    EXPECT_EQ(trace.MeanVelocity(-1, 5), 0);
    // An empty range gives 0 as well, so no mean is taken over zero samples.
    EXPECT_EQ(trace.MeanVelocity(5, 5), 0);
    // The end is exclusive: the trace has 100 samples, so 100 is accepted and 101 rejected.
    EXPECT_EQ(trace.PeakVelocity(0, 101), 0);
    EXPECT_NEAR(trace.PeakVelocity(0, 100), 0.5, 1e-12);
}

} // namespace
