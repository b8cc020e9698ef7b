#include "vectormath/CVectormath.h"
#include "vectormath/ReferenceKernelsII.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Arrays of 12 so that the 10-sample ensemble has its two padding elements.
struct Ensemble
{
    std::vector<float> re, im;
};

Ensemble randomEnsemble(std::mt19937& rng)
{
    return {ref2::randomFloats(rng, 16, -2.0f, 2.0f), ref2::randomFloats(rng, 16, -2.0f, 2.0f)};
}

TEST(MixingClutter, MatchesReferenceForEveryLengthAndPhase)
{
    std::mt19937 rng(11);
    const float steps[] = {0.0f, 0.3f, -1.7f, 3.1415927f, 1.5707964f, 25.0f, -123.4f, 1e9f};
    for (int count = 0; count <= 16; ++count)
        for (float step : steps) {
            Ensemble e = randomEnsemble(rng);
            Ensemble expected = e;
            ref2::mixingClutter(count, expected.re.data(), expected.im.data(), step);
            if (count == 10) { // padding is read and written back as it was
                expected.re[10] = e.re[10];
                expected.re[11] = e.re[11];
                expected.im[10] = e.im[10];
                expected.im[11] = e.im[11];
            }
            CVectormath::MixingClutter(count, e.re.data(), e.im.data(), step);
            for (int k = 0; k < 16; ++k) {
                ASSERT_TRUE(ref2::sameFloat(e.re[k], expected.re[k])) << count << " " << step << " " << k;
                ASSERT_TRUE(ref2::sameFloat(e.im[k], expected.im[k])) << count << " " << step << " " << k;
            }
        }
}

TEST(MixingClutter, FastPathsScaleByTheApproximationsPeak)
{
    for (int count : {8, 10, 12}) {
        std::vector<float> re(12, 1.0f), im(12, 0.5f);
        CVectormath::MixingClutter(count, re.data(), im.data(), 0.0f);
        for (int k = 0; k < count; ++k) {
            EXPECT_EQ(re[k], 0.99999988f) << count;
            EXPECT_EQ(im[k], 0.5f * 0.99999988f) << count;
        }
    }
    std::vector<float> re(9, 1.0f), im(9, 0.5f);
    CVectormath::MixingClutter(9, re.data(), im.data(), 0.0f);
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(re[k], 1.0f);
        EXPECT_EQ(im[k], 0.5f);
    }
}

TEST(MixingClutter, QuarterTurnStepsRotateSamples)
{
    std::vector<float> re(8, 1.0f), im(8, 0.0f);
    CVectormath::MixingClutter(8, re.data(), im.data(), 1.5707964f);
    EXPECT_NEAR(re[1], 0.0f, 0.002f);
    EXPECT_NEAR(im[1], 1.0f, 0.002f);
    EXPECT_NEAR(re[2], -1.0f, 0.002f);
    EXPECT_NEAR(im[2], 0.0f, 0.002f);
}

TEST(MixingClutter, OtherLengthsUseExactTrigonometryEvenOverManyTurns)
{
    std::vector<float> re(9, 1.0f), im(9, 0.0f);
    const float step = 7.3f; // several turns by the last sample
    CVectormath::MixingClutter(9, re.data(), im.data(), step);
    for (int k = 0; k < 9; ++k) {
        const double t = double(float(k) * step);
        EXPECT_NEAR(re[k], std::cos(t), 1e-6);
        EXPECT_NEAR(im[k], std::sin(t), 1e-6);
    }
}

TEST(MixingClutter, NonFinitePhaseLeavesSampleZeroAndNeverTouchesPadding)
{
    for (float step : {kNaN, kInf}) {
        std::vector<float> re(12, 1.0f), im(12, 0.0f);
        CVectormath::MixingClutter(10, re.data(), im.data(), step);
        EXPECT_EQ(re[0], 0.99999988f);
        EXPECT_TRUE(std::isnan(re[1]));
        EXPECT_EQ(re[10], 1.0f);
        EXPECT_EQ(re[11], 1.0f);
    }
}

TEST(AutoCorrelateSSE, MatchesReferenceForEveryLength)
{
    std::mt19937 rng(12);
    for (int count = 2; count <= 16; ++count)
        for (int trial = 0; trial < 20; ++trial) {
            const Ensemble e = randomEnsemble(rng);
            const ref2::AutoCorr expected = ref2::autoCorrelate(count, e.re.data(), e.im.data());
            float var, db, re, im;
            CVectormath::AutoCorrelateSSE(count, e.re.data(), e.im.data(), &var, &db, &re, &im);
            ASSERT_TRUE(ref2::sameFloat(var, expected.variance)) << count;
            ASSERT_TRUE(ref2::sameFloat(db, expected.powerDb)) << count;
            ASSERT_TRUE(ref2::sameFloat(re, expected.re)) << count;
            ASSERT_TRUE(ref2::sameFloat(im, expected.im)) << count;
        }
}

TEST(AutoCorrelateSSE, UnitCosineEnsemble)
{
    std::vector<float> I(12), Q(12);
    for (int k = 0; k < 12; ++k) {
        I[k] = float(std::cos(0.5 * k));
        Q[k] = float(std::sin(0.5 * k));
    }
    float var, db, re, im;
    CVectormath::AutoCorrelateSSE(8, I.data(), Q.data(), &var, &db, &re, &im);
    EXPECT_NEAR(re, 7 * std::cos(0.5), 1e-5);
    EXPECT_NEAR(im, 7 * std::sin(0.5), 1e-5);
    EXPECT_NEAR(var, 1.0 - 7.0 / 8.0, 1e-6);
    EXPECT_NEAR(db, 10 * std::log10(2.0), 1e-5);

    CVectormath::AutoCorrelateSSE(9, I.data(), Q.data(), &var, &db, &re, &im);
    EXPECT_NEAR(var, 0.0, 1e-6); // the variance's power covers eight samples
    EXPECT_NEAR(db, 10 * std::log10(2.0), 1e-5);
}

TEST(AutoCorrelateSSE, ZeroEnsembleAndSkippedPointers)
{
    std::vector<float> zeros(12, 0.0f);
    for (int count : {8, 10, 12, 5}) {
        float var = 9, db = 9, re = 9, im = 9;
        CVectormath::AutoCorrelateSSE(count, zeros.data(), zeros.data(), &var, &db, &re, &im);
        EXPECT_EQ(var, 0.0f);
        EXPECT_EQ(db, 0.0f);
        EXPECT_EQ(re, 0.0f);
        EXPECT_EQ(im, 0.0f);
    }
    float var = 9, db0 = 9, re = 9, im = 9; // an empty ensemble reads nothing
    CVectormath::AutoCorrelateSSE(0, nullptr, nullptr, &var, &db0, &re, &im);
    EXPECT_EQ(var, 0.0f);
    EXPECT_EQ(db0, 0.0f);
    EXPECT_EQ(re, 0.0f);
    EXPECT_EQ(im, 0.0f);
    std::vector<float> ones(7, 1.0f);
    float db = 0;
    CVectormath::AutoCorrelateSSE(7, ones.data(), ones.data(), nullptr, &db, nullptr, nullptr);
    EXPECT_NEAR(db, 10 * std::log10(3.0), 1e-5);
}

TEST(AutoCorrelateSSE, TenSampleEnsembleIgnoresPadding)
{
    std::vector<float> I(12, 1.0f), Q(12, 0.0f);
    I[10] = I[11] = kNaN;
    float var, db, re, im;
    CVectormath::AutoCorrelateSSE(10, I.data(), Q.data(), &var, &db, &re, &im);
    EXPECT_EQ(re, 9.0f);
    EXPECT_EQ(im, 0.0f);
    EXPECT_FLOAT_EQ(var, 0.1f);
}

TEST(IIRPerformMatrix, MatchesReferenceAndIdentityCopies)
{
    std::mt19937 rng(13);
    for (int count = 0; count <= 13; ++count) {
        const Ensemble e = randomEnsemble(rng);
        std::vector<float> m = ref2::randomFloats(rng, std::size_t(count * count), -1, 1);
        std::vector<float> oi(16, -7), oq(16, -7), ei(16, -7), eq(16, -7);
        ref2::iirPerformMatrix(count, e.re.data(), e.im.data(), ei.data(), eq.data(), m.data());
        CVectormath::IIRPerformMatrix(count, const_cast<float*>(e.re.data()), const_cast<float*>(e.im.data()),
                                      oi.data(), oq.data(), m.data());
        for (int r = 0; r < 16; ++r) {
            ASSERT_TRUE(ref2::sameFloat(oi[r], ei[r])) << count << " " << r;
            ASSERT_TRUE(ref2::sameFloat(oq[r], eq[r])) << count << " " << r;
        }
        std::vector<float> id(std::size_t(count * count), 0.0f);
        for (int k = 0; k < count; ++k)
            id[std::size_t(k * count + k)] = 1.0f;
        Ensemble padded = e;
        if (count == 10)
            padded.re[10] = padded.re[11] = kNaN; // ignored padding
        CVectormath::IIRPerformMatrix(count, padded.re.data(), padded.im.data(), oi.data(), oq.data(), id.data());
        for (int k = 0; k < count; ++k) {
            EXPECT_EQ(oi[k], e.re[k]) << count;
            EXPECT_EQ(oq[k], e.im[k]) << count;
        }
    }
}

TEST(ATan2Bound, QuadrantsAndBounds)
{
    float im[4] = {1, 1, -1, -1};
    float re[4] = {1, -1, -1, 1};
    float angle[4], neg[4];
    CVectormath::ATan2Bound(4, im, re, 1.0f, angle, neg);
    const float pi = 3.14159265f;
    EXPECT_NEAR(angle[0], pi / 4, 0.011);
    EXPECT_NEAR(angle[1], 3 * pi / 4, 0.011);
    EXPECT_NEAR(angle[2], -3 * pi / 4, 0.011);
    EXPECT_NEAR(angle[3], -pi / 4, 0.011);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(neg[i], -angle[i]);

    CVectormath::ATan2Bound(4, im, re, 0.5f, angle, neg);
    EXPECT_EQ(angle[1], 0.5f * 3.1415927f);
    EXPECT_EQ(angle[2], 0.5f * -3.1415927f);
}

TEST(ATan2Bound, ValuesOnTheRealAxis)
{
    float im[4] = {0, 0, 0, 0};
    float re[4] = {1, -1, 2, -2};
    float angle[4], neg[4];
    CVectormath::ATan2Bound(0, im, re, 1.0f, angle, neg); // count is ignored: always four
    EXPECT_NEAR(angle[0], -1.8477e-06f, 1e-9);
    EXPECT_EQ(angle[1], 3.1415927f); // raw 3.1415944 clamps to the bound
}

TEST(ATan2Bound, MatchesReferenceIncludingNonFiniteInputs)
{
    std::mt19937 rng(14);
    for (int trial = 0; trial < 500; ++trial) {
        std::vector<float> im = ref2::randomFloats(rng, 4, -5, 5), re = ref2::randomFloats(rng, 4, -5, 5);
        if (trial % 7 == 0) {
            im[trial % 4] = kNaN;
            re[(trial + 1) % 4] = (trial % 2) ? kInf : -kInf;
        }
        const float bound = float(trial % 11) / 10.0f;
        float a[4], n[4], ea[4], en[4];
        CVectormath::ATan2Bound(4, im.data(), re.data(), bound, a, n);
        ref2::atan2Bound(im.data(), re.data(), bound, ea, en);
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(ref2::sameFloat(a[i], ea[i])) << trial;
            ASSERT_TRUE(ref2::sameFloat(n[i], en[i])) << trial;
        }
    }
    float im[4] = {kNaN, 1, 0, 0}, re[4] = {1, kNaN, 0, kInf}, a[4], n[4];
    CVectormath::ATan2Bound(4, im, re, 1.0f, a, n);
    EXPECT_TRUE(std::isnan(a[0]) && std::isnan(n[0]));
    EXPECT_TRUE(std::isnan(a[1]));
    EXPECT_TRUE(std::isnan(a[3])); // (0, +inf): inf / inf
}

TEST(ColorLowPass, MatchesReferenceOverLengths)
{
    std::mt19937 rng(15);
    for (int count = 0; count <= 40; ++count) {
        const auto d = ref2::randomShorts(rng, std::size_t(count) + 1);
        const auto t = ref2::randomFloats(rng, std::size_t(count) + 1, -1, 1);
        ASSERT_TRUE(ref2::sameFloat(CVectormath::ColorLowPass(d.data(), t.data(), count),
                                    ref2::colorLowPass(d.data(), t.data(), count)))
            << count;
    }
    std::vector<short> minusOne(12, -1);
    std::vector<float> ones(12, 1.0f);
    EXPECT_EQ(CVectormath::ColorLowPass(minusOne.data(), ones.data(), 12), -12.0f);
    EXPECT_EQ(CVectormath::ColorLowPass(minusOne.data(), ones.data(), 0), 0.0f);
}
} // namespace
