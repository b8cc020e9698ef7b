#include "imgchain/AudioDirectionFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

struct ClassCase {
    int prp, period, taps;
};

// Both sides of a class edge are pinned at 30, 60, 500 and 700: 29 still gives period 0 with 31
// taps, while 30 gives period 40 with 121.
const ClassCase kClasses[] = {
    {0, 0, 31},     {29, 0, 31},    {30, 40, 121},  {59, 40, 121},  {60, 80, 69},   {85, 90, 57},
    {95, 100, 53},  {125, 150, 35}, {155, 160, 31}, {180, 200, 23}, {225, 250, 21}, {275, 300, 17},
    {350, 400, 11}, {499, 400, 11}, {500, 600, 11}, {699, 600, 11}, {700, 800, 11}, {5000, 800, 11},
};

// Energy of the two loudspeaker channels (I - Q, Q + I) for a tone whose
// I leads or lags Q by a quarter period.
void channelEnergies(AudioDirectionFilter& filter, double cyclesPerSample, bool forward, double& left,
                     double& right)
{
    // Clears what the previous tone left in the delay lines, since the callers reuse one filter
    // for many tones.
    filter.reset();
    left = right = 0.0;
    for (int t = 0; t < 2000; ++t) {
        const double phase = 2 * std::numbers::pi * cyclesPerSample * t;
        const double in[2] = {forward ? std::sin(phase) : -std::sin(phase), std::cos(phase)};
        double out[2];
        filter.step(in, out);
        // The longest filter has 121 taps, so after 500 steps the start of the tone has left the
        // states and 1500 settled samples are summed.
        if (t < 500) // past the filter's transient
            continue;
        left += (out[0] - out[1]) * (out[0] - out[1]);
        right += (out[1] + out[0]) * (out[1] + out[0]);
    }
}

} // namespace

TEST(AudioDirectionFilter, PeriodSelectsClassAndLength)
{
    AudioDirectionFilter filter;
    EXPECT_EQ(0, filter.designPeriod());
    for (const ClassCase& c : kClasses) {
        filter.design(c.prp);
        EXPECT_EQ(c.period, filter.designPeriod()) << c.prp;
        EXPECT_EQ(c.taps, filter.tapCount()) << c.prp;
    }
}

TEST(AudioDirectionFilter, SameClassKeepsTheStatesANewClassClearsThem)
{
    AudioDirectionFilter filter;
    filter.design(30);
    const double impulse[2] = {1.0, 1.0}, zero[2] = {0.0, 0.0};
    double out[2];
    filter.step(impulse, out);
    // Period 59 falls in the same class as 30, so the impulse must survive this call. With 121
    // taps the centre is tap 60: 59 zero steps in the loop and one more bring it out.
    filter.design(59); // still class 40
    for (int k = 1; k < 60; ++k)
        filter.step(zero, out);
    // The delayed impulse arrives on Q at the centre tap.
    filter.step(zero, out);
    EXPECT_DOUBLE_EQ(1.0, out[1]);

    filter.step(impulse, out);
    filter.design(60); // class 80: cleared
    // 121 zero steps cover the length of the previous, longer filter, so an impulse left anywhere
    // in the old states would have time to show.
    for (int k = 0; k < 121; ++k) {
        filter.step(zero, out);
        EXPECT_EQ(0.0, out[0]);
        EXPECT_EQ(0.0, out[1]);
    }
}

TEST(AudioDirectionFilter, GivenTablesStandAsMeasured)
{
    AudioDirectionFilter filter;
    filter.design(400);
    const double i400[11] = {-0.05469, -0.00001224, -0.1573, -0.00008358, -0.6166, 0,
                             0.6166,   0.00008358,  0.1573,  0.00001224,  0.05469};
    for (int k = 0; k < 11; ++k) {
        EXPECT_DOUBLE_EQ(i400[k], filter.coefficientsI()[k]) << k;
        EXPECT_DOUBLE_EQ(k == 5 ? 1.0 : 0.0, filter.coefficientsQ()[k]) << k;
    }
    filter.design(0);
    const double iHalf[8] = {-0.0249, -0.0335, -0.0446, -0.0597, -0.0823, -0.1211, -0.2084, -0.6354};
    const double qHalf[7] = {-0.0350, -0.0363, -0.0374, -0.0383, -0.0391, -0.0396, -0.0399};
    const double* hI = filter.coefficientsI();
    const double* hQ = filter.coefficientsQ();
    EXPECT_EQ(0.0, hI[15]);
    EXPECT_DOUBLE_EQ(0.96, hQ[15]);
    for (int k = 0; k < 8; ++k) {
        EXPECT_DOUBLE_EQ(iHalf[k], hI[2 * k]) << k;
        EXPECT_DOUBLE_EQ(-iHalf[k], hI[30 - 2 * k]) << k;
        EXPECT_EQ(0.0, hI[2 * k + 1]) << k;
        EXPECT_EQ(0.0, hQ[2 * k]);
        EXPECT_EQ(0.0, hQ[30 - 2 * k]);
    }
    // Q is symmetric, and apart from the centre its nonzero taps are the odd ones, so in this
    // class it is more than a plain delay.
    for (int k = 0; k < 7; ++k) {
        EXPECT_DOUBLE_EQ(qHalf[k], hQ[2 * k + 1]) << k;
        EXPECT_DOUBLE_EQ(qHalf[k], hQ[29 - 2 * k]) << k;
    }
}

TEST(AudioDirectionFilter, DesignedClassesAreHilbertTransformersAndDelays)
{
    AudioDirectionFilter filter;
    // The list leaves out the classes of period 0 and 400, whose tables are compared literally
    // above.
    for (int prp : {30, 60, 85, 95, 125, 155, 180, 225, 275, 500, 700}) {
        filter.design(prp);
        const int n = filter.tapCount(), m = (n - 1) / 2;
        const double* hI = filter.coefficientsI();
        const double* hQ = filter.coefficientsQ();
        EXPECT_EQ(0.0, hI[m]) << prp;
        // An ideal Hilbert transformer has 2 / pi, about 0.6366, one tap after the centre;
        // windowing may lower it a little.
        EXPECT_GE(hI[m + 1], 0.5964) << prp;
        EXPECT_LE(hI[m + 1], 0.6364) << prp;
        for (int d = 1; d <= m; ++d) {
            EXPECT_DOUBLE_EQ(-hI[m + d], hI[m - d]) << prp << " " << d;
            if (d % 2 == 0) {
                EXPECT_LT(std::abs(hI[m + d]), 2e-4) << prp << " " << d;
            }
        }
        for (int k = 0; k < n; ++k)
            EXPECT_NEAR(k == m ? 1.0 : 0.0, hQ[k], 1e-14) << prp << " " << k;
    }
    filter.design(30);
    EXPECT_NEAR(0.6364, filter.coefficientsI()[61], 5e-5);
}

TEST(AudioDirectionFilter, OppositeDirectionsComeOutOnOppositeChannels)
{
    AudioDirectionFilter filter;
    for (int prp : {0, 30, 60, 100, 150, 250, 400, 800}) {
        filter.design(prp);
        // Frequencies are in cycles per sample and lie evenly around 0.25, the middle of the
        // usable band. 20 dB means a hundredfold energy ratio.
        for (double f : {0.15, 0.25, 0.35}) {
            double left, right;
            channelEnergies(filter, f, true, left, right);
            EXPECT_GT(10 * std::log10(left / right), 20.0) << prp << " " << f;
            channelEnergies(filter, f, false, left, right);
            EXPECT_GT(10 * std::log10(right / left), 20.0) << prp << " " << f;
        }
    }
}
