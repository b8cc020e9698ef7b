#include "imgchain/DopplerProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
std::vector<double> randomSignal(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-100.0, 100.0);
    std::vector<double> v(n);
    for (double& x : v)
        x = u(gen);
    return v;
}

// y[t] = sum b[k] x[t-k] - sum a[k] y[t-k], with x before the record equal
// to pastInput and y before it zero.
std::vector<double> directForm(const std::vector<double>& x, const std::vector<double>& b,
                               const std::vector<double>& a, double pastInput)
{
    // a[0] is never read, so the coefficients must already be scaled to a[0] = 1. The loop runs
    // over b, so a may be shorter but terms of a beyond b's length would be ignored; a = {1.0}
    // leaves a plain convolution.
    std::vector<double> y(x.size());
    for (int t = 0; t < static_cast<int>(x.size()); ++t) {
        double acc = 0;
        for (int k = 0; k < static_cast<int>(b.size()); ++k) {
            acc += b[k] * (t - k >= 0 ? x[t - k] : pastInput);
            if (k > 0 && k < static_cast<int>(a.size()) && t - k >= 0)
                acc -= a[k] * y[t - k];
        }
        y[t] = acc;
    }
    return y;
}

struct Filter
{
    std::vector<double> b, a;
};

// An order needs order + 1 coefficients in both b and a. The check is an EXPECT because gtest's
// ASSERT macros return without a value and cannot be used in a function that returns one.
Filter highPass(int order)
{
    Filter f{std::vector<double>(order + 1), std::vector<double>(order + 1)};
    EXPECT_TRUE(DopplerProcessor::IIR_GenerateCoefs(order, f.b.data(), f.a.data(), 1000.0, 60.0, 0.0, 0.0, 2, 0));
    return f;
}
} // namespace

TEST(WallFiltering, PerSampleFilterStartsSteadyOnAConstant)
{
    const Filter f = highPass(4);
    // The state starts with junk on purpose: the first call has to replace it, or 123 would leak
    // into the outputs, which must be zero from t = 0 on.
    std::vector<double> sI(5, 123.0), sQ(5, 123.0);
    bool first = true;
    for (int t = 0; t < 40; ++t) {
        const double x[2] = {250.0, -75.0};
        double y[2];
        DopplerProcessor::IIR_PerformPW(x, y, f.a.data(), f.b.data(), 5, sI.data(), sQ.data(), first);
        // The call itself clears the flag, which it takes by reference. If it stayed set, each
        // sample would restart the filter and the history would be lost.
        EXPECT_FALSE(first);
        ASSERT_NEAR(y[0], 0.0, 1e-9) << t;
        ASSERT_NEAR(y[1], 0.0, 1e-9) << t;
    }
}

TEST(WallFiltering, PerSampleFilterIsTheDifferenceEquationAfterASteadyPast)
{
    for (int order : {1, 2, 5}) {
        const Filter f = highPass(order);
        const int M = order + 1;
        const auto xI = randomSignal(60, 1), xQ = randomSignal(60, 2);
        // The first sample stands in for the entire past input. A high-pass turns that constant
        // into zero output, which is why directForm can pair it with a zero past output.
        const auto refI = directForm(xI, f.b, f.a, xI[0]), refQ = directForm(xQ, f.b, f.a, xQ[0]);
        std::vector<double> sI(M), sQ(M);
        bool first = true;
        for (int t = 0; t < 60; ++t) {
            const double x[2] = {xI[t], xQ[t]};
            double y[2];
            DopplerProcessor::IIR_PerformPW(x, y, f.a.data(), f.b.data(), M, sI.data(), sQ.data(), first);
            ASSERT_NEAR(y[0], refI[t], 1e-9) << order << " " << t;
            ASSERT_NEAR(y[1], refQ[t], 1e-9) << order << " " << t;
        }
    }
}

TEST(WallFiltering, EnsembleFilterRemovesTheMeanFirst)
{
    // At DC the gain is (0.3 - 0.2 + 0.1) / (1 - 0.4 + 0.2) = 0.2 / 0.8 = 0.25, so a quarter of
    // any mean left in the input would show in the output.
    const Filter f{{0.3, -0.2, 0.1}, {1.0, -0.4, 0.2}}; // not a high-pass: the mean would pass
    const int n = 12;
    const auto inI = randomSignal(n, 3), inQ = randomSignal(n, 4);
    // Takes its vector by value, so inI and inQ keep their mean for the call under test.
    auto centred = [](std::vector<double> v) {
        double mean = 0;
        for (double x : v)
            mean += x / v.size();
        for (double& x : v)
            x -= mean;
        return v;
    };
    const auto refI = directForm(centred(inI), f.b, f.a, 0.0), refQ = directForm(centred(inQ), f.b, f.a, 0.0);
    std::vector<double> outI(n), outQ(n);
    // Here a comes before b, the reverse of directForm, and 3 counts coefficients, not the order.
    DopplerProcessor::IIR_Perform(n, inI.data(), inQ.data(), outI.data(), outQ.data(), f.a.data(), f.b.data(), 3);
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(outI[i], refI[i], 1e-9);
        EXPECT_NEAR(outQ[i], refQ[i], 1e-9);
    }
}

TEST(WallFiltering, MatrixFormInBothPrecisions)
{
    const double md[9] = {1, 0, 0, -1, 1, 0, 0.5, -1, 0.5};
    const float mf[9] = {1, 0, 0, -1, 1, 0, 0.5f, -1, 0.5f};
    const double inI[3] = {2, 5, 4}, inQ[3] = {-1, 1, 3};
    const float inIf[3] = {2, 5, 4}, inQf[3] = {-1, 1, 3};
    const double wantI[3] = {2, 3, -2}, wantQ[3] = {-1, 2, 0};
    double outI[3], outQ[3];
    float outIf[3], outQf[3];
    DopplerProcessor::IIR_PerformMatrix(3, inI, inQ, outI, outQ, md);
    DopplerProcessor::IIR_PerformMatrix(3, inIf, inQf, outIf, outQf, mf);
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(outI[i], wantI[i]);
        EXPECT_DOUBLE_EQ(outQ[i], wantQ[i]);
        EXPECT_FLOAT_EQ(outIf[i], static_cast<float>(wantI[i]));
        EXPECT_FLOAT_EQ(outQf[i], static_cast<float>(wantQ[i]));
    }
}

TEST(FirFiltering, BlockAndOneSampleFormsAreTheConvolution)
{
    const std::vector<double> h = {0.1, -0.3, 0.7, 0.25, -0.05};
    const int taps = 5, n = 30;
    const auto xI = randomSignal(n, 5), xQ = randomSignal(n, 6);
    const auto refI = directForm(xI, h, {1.0}, 0.0), refQ = directForm(xQ, h, {1.0}, 0.0);

    std::vector<double> blockI(n), blockQ(n);
    DopplerProcessor::FIR_Perform(n, xI.data(), xQ.data(), blockI.data(), blockQ.data(), h.data(), taps);

    std::vector<float> fI(xI.begin(), xI.end()), fQ(xQ.begin(), xQ.end()), hf(h.begin(), h.end());
    // Output t needs up to four earlier inputs, so writing y[t] over x[t] must not lose samples
    // that later outputs still use.
    DopplerProcessor::FIR_Perform(n, fI.data(), fQ.data(), fI.data(), fQ.data(), hf.data(), taps); // in place

    // State holds the taps - 1 = 4 previous inputs; starting it at zero matches the zero past
    // given to directForm.
    std::vector<double> sI(taps - 1), sQ(taps - 1);
    for (int t = 0; t < n; ++t) {
        const double x[2] = {xI[t], xQ[t]};
        double y[2];
        DopplerProcessor::FIR_Perform(x, y, taps, h.data(), sI.data(), sQ.data());
        EXPECT_NEAR(y[0], refI[t], 1e-9);
        EXPECT_NEAR(y[1], refQ[t], 1e-9);
        EXPECT_NEAR(blockI[t], refI[t], 1e-9);
        EXPECT_NEAR(blockQ[t], refQ[t], 1e-9);
        // Float input near 100 is already rounded by several millionths, so this form gets a wider
        // tolerance.
        EXPECT_NEAR(fI[t], refI[t], 1e-3);
        EXPECT_NEAR(fQ[t], refQ[t], 1e-3);
    }
}

TEST(Demodulation, OneGateAndConsecutiveGates)
{
    const short rf[12] = {1, -2, 3, 4, 10, 0, -10, 5, 7, 7, 7, 7};
    double tI[12], tQ[12];
    for (int i = 0; i < 12; ++i) {
        tI[i] = std::cos(0.5 * i);
        tQ[i] = -std::sin(0.5 * i);
    }
    double I = 0, Q = 0;
    DopplerProcessor::IQ_Generate(rf, tI, tQ, &I, &Q, 4);
    EXPECT_NEAR(I, 1 * tI[0] - 2 * tI[1] + 3 * tI[2] + 4 * tI[3], 1e-12);
    EXPECT_NEAR(Q, 1 * tQ[0] - 2 * tQ[1] + 3 * tQ[2] + 4 * tQ[3], 1e-12);

    // Samples and tables both run on from gate to gate.
    double gI[3], gQ[3];
    DopplerProcessor::IQ_Generate_MG(rf, tI, tQ, gI, gQ, 12, 3, 4);
    for (int g = 0; g < 3; ++g) {
        // Gate 1 starts at sample 4 and also at table entry 4, so its first factor is cos(2.0),
        // not cos(0) again.
        DopplerProcessor::IQ_Generate(rf + 4 * g, tI + 4 * g, tQ + 4 * g, &I, &Q, 4);
        EXPECT_DOUBLE_EQ(gI[g], I);
        EXPECT_DOUBLE_EQ(gQ[g], Q);
    }

    // The -1 marks survive only if each call below returns without writing. Three gates of 4 need
    // 12 samples, so 11 is refused as a whole instead of yielding two gates.
    double untouchedI[3] = {-1, -1, -1}, untouchedQ[3] = {-1, -1, -1};
    DopplerProcessor::IQ_Generate_MG(rf, tI, tQ, untouchedI, untouchedQ, 11, 3, 4); // too few samples
    DopplerProcessor::IQ_Generate_MG(nullptr, tI, tQ, untouchedI, untouchedQ, 12, 3, 4);
    DopplerProcessor::IQ_Generate_MG(rf, tI, nullptr, untouchedI, untouchedQ, 12, 3, 4);
    DopplerProcessor::IQ_Generate(rf, nullptr, tQ, untouchedI, untouchedQ, 4);
    EXPECT_EQ(untouchedI[0], -1);
    EXPECT_EQ(untouchedQ[0], -1);
}

TEST(Demodulation, PreFilterDiffersFromThePreviousSampleOfAnyCaller)
{
    const double a[2] = {3, -4}, b[2] = {10, 1}, c[2] = {-2, 2};
    double out[2];
    // No state is passed in, so the previous pair is kept inside the filter and outlasts the call.
    // This first output depends on earlier use and is not checked; the call only makes a the
    // previous pair, giving 10 - 3 = 7 and 1 - (-4) = 5 next.
    DopplerProcessor::IQ_PreFilter(a, out); // whatever came before
    DopplerProcessor::IQ_PreFilter(b, out);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out[1], 5);
    DopplerProcessor::IQ_PreFilter(c, out);
    EXPECT_EQ(out[0], -12);
    EXPECT_EQ(out[1], 1);
}

TEST(RegressionFilter, RemovesTheLeastSquaresLine)
{
    const int n = 8;
    std::vector<double> inI(n), inQ(n), outI(n), outQ(n);
    for (int i = 0; i < n; ++i) {
        inI[i] = 5.0 - 2.5 * i;
        // The alternating part has a slight slope of its own, 4 / 42 or about 0.095 per sample
        // over these eight points. The fit removes that too, so outQ is not exactly -1, 1, -1 and
        // is tested by its orthogonality instead.
        inQ[i] = 0.75 * i + (i % 2 ? 1.0 : -1.0); // a line plus an alternating residue
    }
    DopplerProcessor::LinearRegressionFilter(n, inI.data(), inQ.data(), outI.data(), outQ.data());
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(outI[i], 0.0, 1e-12) << i;
    // A least-squares residue is orthogonal to both the constant and t.
    double sum = 0, tilt = 0;
    for (int i = 0; i < n; ++i) {
        sum += outQ[i];
        // Counting from 1 or from 0 makes no difference here, since the shift only adds sum,
        // itself zero.
        tilt += outQ[i] * (i + 1);
    }
    EXPECT_NEAR(sum, 0.0, 1e-12);
    EXPECT_NEAR(tilt, 0.0, 1e-12);

    const double one = 42.0;
    double single = -1, singleQ = -1;
    DopplerProcessor::LinearRegressionFilter(1, &one, &one, &single, &singleQ);
    EXPECT_EQ(single, 0.0); // one sample is its own line, not a division by zero
    DopplerProcessor::LinearRegressionFilter(0, &one, &one, &single, &singleQ);
    EXPECT_EQ(single, 0.0);
}
