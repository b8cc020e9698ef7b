/*
 * Checks window shapes and FIR design by known values, symmetry and measured frequency response.
 * Designed taps are fed to a direct evaluation of their response, which shows whether the pass and
 * stop bands lie where the arguments put them. Buffers are filled with marker values beforehand,
 * so a refused design or a write past the last tap can be seen.
 */
#include "imgchain/DopplerProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{
// Magnitude of the response at w radians per sample, from 0 at DC to pi at half the sampling rate.
// Each element of h counts as a tap, so spare slots must be cut off first.
double gainAt(const std::vector<double>& h, double w)
{
    double re = 0, im = 0;
    for (std::size_t j = 0; j < h.size(); ++j) {
        re += h[j] * std::cos(j * w);
        im += h[j] * std::sin(j * w);
    }
    return std::hypot(re, im);
}
} // namespace

TEST(WindowDesign, EveryTypeAtEndCentreAndQuarter)
{
    // Five points put x at 0, pi/2 and pi for i = 0, 1, 2.
    struct Case
    {
        int type;
        double end, quarter, centre;
    };
    // The flat-top row is not scaled to a peak of 1: its quarter point is 1 - 1.29 + 0.028 =
    // -0.262, and its centre is the sum of the coefficient magnitudes, 4.636.
    const Case cases[] = {
        {0, 0.0, 0.5, 1.0},                          // Hann
        {1, 0.08, 0.54, 1.0},                        // Hamming
        {2, 0.0, 0.34, 1.0},                         // Blackman
        {3, 0.0, -0.262, 4.636},                     // flat-top, a4 = 0.028
        {4, 0.00006, 0.21747, 1.0},                  // Blackman-Harris
        {5, 0.0003628, 0.2269824, 1.0},              // Blackman-Nuttall
        {6, 0.0, 2.0 / std::numbers::pi, 1.0},       // sinc
        {7, 1.0, 1.0, 1.0},                          // anything else: rectangular
        {-1, 1.0, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        double d[5];
        float f[5];
        DopplerProcessor::CalcWindow(d, 5, c.type);
        DopplerProcessor::CalcWindow(f, 5, c.type);
        // The window is symmetric, so points 3 and 4 repeat points 1 and 0.
        const double expected[5] = {c.end, c.quarter, c.centre, c.quarter, c.end};
        for (int i = 0; i < 5; ++i) {
            EXPECT_NEAR(d[i], expected[i], 1e-9) << i;
            EXPECT_NEAR(f[i], expected[i], 1e-6) << i;
        }
    }
}

TEST(WindowDesign, SinglePointIsOneAndEmptyWritesNothing)
{
    double one = -5, untouched = -5;
    // With one point, the spacing 2 pi / (n - 1) would divide by zero. The result must be the peak
    // value 1, not the 0 that a Hann window has at its ends.
    DopplerProcessor::CalcWindow(&one, 1, 0);
    DopplerProcessor::CalcWindow(&untouched, 0, 0);
    EXPECT_EQ(one, 1.0);
    EXPECT_EQ(untouched, -5.0);
}

TEST(WindowDesign, Sinc)
{
    EXPECT_EQ(DopplerProcessor::MATH_sinc(0.0), 1.0);
    // The argument is in units of pi: sin(pi / 2) / (pi / 2) = 2 / pi.
    EXPECT_NEAR(DopplerProcessor::MATH_sinc(0.5), 2.0 / std::numbers::pi, 1e-15);
    EXPECT_NEAR(DopplerProcessor::MATH_sinc(-1.0), 0.0, 1e-15);
}

TEST(FirDesign, OddOrderIsRaisedAndHighPassCentreIsOneMinusCutoff)
{
    const double fc = 0.3;
    // An odd order needs room for order + 2 taps, here 7; the eighth slot keeps its 99 as a guard.
    std::vector<double> low(8, 99.0), high(8, 99.0);
    ASSERT_TRUE(DopplerProcessor::FIR_GenerateCoefs(fc, 5, low.data(), 0));
    ASSERT_TRUE(DopplerProcessor::FIR_GenerateCoefs(fc, 5, high.data(), 1));

    // Order 5 becomes 6: seven taps, nothing past them.
    EXPECT_EQ(low[7], 99.0);
    EXPECT_EQ(high[7], 99.0);
    double sum = 0;
    for (int i = 0; i < 7; ++i) {
        sum += low[i];
        EXPECT_NEAR(low[i], low[6 - i], 1e-15);
        if (i != 3) {
            EXPECT_NEAR(high[i], -low[i], 1e-15) << i;
        }
    }
    EXPECT_NEAR(sum, 1.0, 1e-12); // unity gain at DC
    EXPECT_NEAR(low[0], 0.0, 1e-15); // Hann ends
    // The centre is tested apart from the mirrored taps because it is not 1 - low[3]. The
    // high-pass taps therefore sum to low[3] - 0.3, which need not be exactly zero.
    EXPECT_DOUBLE_EQ(high[3], 1.0 - fc);
    // Drops the guard slot, whose 99 would swamp the measured gain.
    low.resize(7);
    EXPECT_LT(gainAt(low, 0.9 * std::numbers::pi), 0.1);
}

TEST(FirDesign, NegativeOrderWritesNothing)
{
    double c = 7.0;
    EXPECT_FALSE(DopplerProcessor::FIR_GenerateCoefs(0.2, -2, &c, 0));
    EXPECT_EQ(c, 7.0);
}

TEST(FirDesign, BandPassPassesItsCentreAndRefusesOddOrders)
{
    std::vector<double> odd(24, 5.0);
    // Unlike the low-pass and high-pass design, an odd order is refused here, not raised.
    EXPECT_FALSE(DopplerProcessor::FIR_GenerateCoefsBPF(0.4, 0.2, 21, odd.data()));
    EXPECT_EQ(odd, std::vector<double>(24, 5.0));

    std::vector<double> h(41);
    ASSERT_TRUE(DopplerProcessor::FIR_GenerateCoefsBPF(0.4, 0.2, 40, h.data()));
    for (int i = 0; i < 41; ++i)
        EXPECT_NEAR(h[i], h[40 - i], 1e-12);
    const double centre = gainAt(h, 0.4 * std::numbers::pi);
    EXPECT_GT(centre, 0.5);
    // The peak gain is not fixed at 1, so the stop-band limits are relative to it.
    EXPECT_LT(gainAt(h, 0.0), 0.05 * centre);
    EXPECT_LT(gainAt(h, std::numbers::pi), 0.05 * centre);
}

TEST(FirDesign, ConvolveKeepsTheCentreOfTheFullProduct)
{
    for (const auto& [p, q] : {std::pair<std::vector<double>, std::vector<double>>{{1, 2, 3, 2, 1}, {0.5, -1, 4, -1, 0.5}},
                               {{1, 3, 3, 1}, {2, -1, -1, 2}}}) {
        // For n = 4 the full product 2, 5, 2, -2, 2, 5, 2 has no exact middle four; the offset (4
        // - 1) / 2 = 1 keeps 5, 2, -2, 2, dropping one value in front and two behind.
        const int n = static_cast<int>(p.size());
        std::vector<double> full(2 * n - 1, 0.0), r(n);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                full[i + j] += p[i] * q[j];
        DopplerProcessor::Convolve(p.data(), q.data(), r.data(), n);
        for (int k = 0; k < n; ++k)
            EXPECT_DOUBLE_EQ(r[k], full[k + (n - 1) / 2]) << "n " << n << " k " << k;
    }
}

TEST(FirDesign, GainAdjustmentUsesItsOwnExponent)
{
    // A single tap of 2 is flat at 20 log10(2) dB; the scaling is
    // 10^(-0.055 * that), not the 10^(-0.05 * that) of a plain 0 dB peak.
    double c[1] = {2.0};
    DopplerProcessor::AdjustFilterGain(1, c);
    // This comes to 2 * 2^-1.1, about 0.933, where a 0 dB peak would give 1.
    EXPECT_NEAR(c[0], 2.0 * std::pow(10.0, -0.055 * 20.0 * std::log10(2.0)), 1e-12);
}
