#include "imgchain/GapFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <random>
#include <vector>

namespace
{
using Complex = std::complex<double>;

struct Record
{
    std::vector<double> re, im;
};

// The roots of the monic polynomial c[0] z^n + c[1] z^(n-1) + ... + c[n]
// (c[0] = 1), found all at once by Durand-Kerner iteration.
std::vector<Complex> polynomialRoots(const std::vector<Complex>& c)
{
    const std::size_t n = c.size() - 1;
    const auto value = [&c](Complex z) {
        Complex v = 0.0;
        for (const Complex& a : c)
            v = v * z + a;
        return v;
    };
    std::vector<Complex> roots(n);
    for (std::size_t k = 0; k < n; ++k)
        roots[k] = std::pow(Complex(0.4, 0.9), static_cast<double>(k));
    for (int pass = 0; pass < 1000; ++pass) {
        double moved = 0.0;
        for (std::size_t k = 0; k < n; ++k) {
            Complex denominator = 1.0;
            for (std::size_t j = 0; j < n; ++j)
                if (j != k)
                    denominator *= roots[k] - roots[j];
            const Complex step = value(roots[k]) / denominator;
            roots[k] -= step;
            moved = std::max(moved, std::abs(step));
        }
        if (moved < 1e-13)
            break;
    }
    return roots;
}

// A fixed record: two tones, a chirp-like term and a little second harmonic.
Record fixedRecord(int n)
{
    Record r;
    for (int i = 0; i < n; ++i) {
        r.re.push_back(std::cos(0.3 * i) + 0.5 * std::sin(1.1 * i) + 0.1 * std::sin(0.7 * i * i));
        r.im.push_back(std::sin(0.3 * i) + 0.2 * std::cos(2.0 * i + 0.5));
    }
    return r;
}

std::vector<Complex> output(const GapFilter& gap)
{
    double *re = nullptr, *im = nullptr;
    gap.GetSynthesisOutput(re, im);
    std::vector<Complex> v;
    for (int i = 0; i < gap.GetOutputLength(); ++i)
        v.emplace_back(re[i], im[i]);
    return v;
}
} // namespace

TEST(GapSynthesis, BurgFitAgreesWithAnIndependentBurg)
{
    // Coefficients and error powers of the same record from a separate
    // implementation (numpy), which indexes the errors by time instead of
    // shifting them.
    const Complex a[11] = {{1, 0},
                           {-0.53656316167450591, -0.23893747082445538},
                           {0.24206827606831371, 0.053558363261047889},
                           {0.16947787377603427, -0.11097992405620255},
                           {0.13665446232608228, -0.27118411663534003},
                           {-0.12199286249978897, -0.25019673577191087},
                           {-0.35990212818874706, -0.16544980808770635},
                           {-0.1456864264189823, -0.10123008815474147},
                           {0.65059822129511768, -0.083213301399948203},
                           {-0.64083620352467729, -0.22586577739596495},
                           {0.068885338304292512, 0.15418517684288435}};
    const double E[11] = {1.1931119948624878,  0.19570033438134871,  0.16957316258220043, 0.10715219527633425,
                          0.10020756055057013, 0.029982519673661709, 0.012211700785239451, 0.011668309789976364,
                          0.0079231685729320711, 0.0050100572292264374, 0.0048671791216058037};

    GapFilter gap;
    gap.Calculate(8, 20, 2);
    const Record r = fixedRecord(30);
    gap.GenerateMissPWData(r.re.data(), r.im.data(), 30); // n = 30 = M, B = 8
    ASSERT_EQ(gap.GetModelOrder(), 10);
    for (int j = 0; j <= 10; ++j) {
        EXPECT_LT(std::abs(gap.GetCoefficient(j) - a[j]), 1e-10) << j;
        EXPECT_NEAR(gap.GetErrorPower(j), E[j], 1e-12) << j;
    }
    EXPECT_LT(std::abs(gap.GetReflectionCoefficient(10) - a[10]), 1e-10); // the last step's k is a[p]
}

TEST(GapSynthesis, TooShortAStretchLeavesThePreviousSynthesis)
{
    GapFilter gap;
    gap.Calculate(8, 20, 2);
    const Record r = fixedRecord(30);
    gap.GenerateMissPWData(r.re.data(), r.im.data(), 30);
    const std::vector<Complex> before = output(gap);

    const Record other = fixedRecord(15);
    gap.GenerateMissPWData(other.re.data(), other.im.data(), 15); // 15 < 2 * 8
    EXPECT_EQ(output(gap), before);
    EXPECT_EQ(gap.GetModelOrder(), 10);
}

TEST(GapSynthesis, LongStretchesFitTheirLast64SamplesAtOrder21)
{
    const Record r = fixedRecord(100);
    GapFilter whole, tail;
    whole.Calculate(4, 10, 1);
    tail.Calculate(4, 10, 1);
    whole.GenerateMissPWData(r.re.data(), r.im.data(), 100);
    tail.GenerateMissPWData(r.re.data() + 36, r.im.data() + 36, 64);
    ASSERT_EQ(whole.GetModelOrder(), 21);
    for (int j = 0; j <= 21; ++j)
        EXPECT_EQ(whole.GetCoefficient(j), tail.GetCoefficient(j)) << j;
}

TEST(GapSynthesis, ConstantInputIsPerfectlyPredictedAndSynthesisesSilence)
{
    GapFilter gap;
    gap.Calculate(3, 12, 2);
    const std::vector<double> re(20, 2.5), im(20, -1.0);
    gap.GenerateMissPWData(re.data(), im.data(), 20);
    EXPECT_LT(std::abs(gap.GetReflectionCoefficient(1) - Complex(-1, 0)), 1e-12);
    EXPECT_NEAR(gap.GetErrorPower(0), 7.25, 1e-12);
    for (int m = 1; m <= gap.GetModelOrder(); ++m)
        EXPECT_EQ(gap.GetErrorPower(m), 0.0) << m;
    ASSERT_EQ(gap.GetOutputLength(), 12 + 2 * (3 + 2) + 1);
    for (const Complex& v : output(gap))
        EXPECT_EQ(v, Complex(0, 0));
}

TEST(GapSynthesis, FirstAndLastOutputsAreZero)
{
    std::srand(99);
    GapFilter gap;
    gap.Calculate(5, 30, 3);
    const Record r = fixedRecord(40);
    gap.GenerateMissPWData(r.re.data(), r.im.data(), 40);
    const std::vector<Complex> out = output(gap);
    ASSERT_EQ(out.size(), 47u);
    EXPECT_EQ(out.front(), Complex(0, 0));
    EXPECT_EQ(out.back(), Complex(0, 0));
    EXPECT_NE(out[1], Complex(0, 0));
}

TEST(GapSynthesis, ArOneRecordGivesAPoleNearTheTrueOne)
{
    const Complex rho = std::polar(0.95, 0.6);
    std::mt19937 gen(17);
    std::normal_distribution<double> w(0.0, 1.0);
    Record r;
    Complex x = 0;
    for (int i = 0; i < 200; ++i) {
        x = rho * x + Complex(w(gen), w(gen));
        if (i >= 136) {
            r.re.push_back(x.real());
            r.im.push_back(x.imag());
        }
    }
    GapFilter gap;
    gap.Calculate(2, 10, 1);
    gap.GenerateMissPWData(r.re.data(), r.im.data(), 64);
    const int p = gap.GetModelOrder();

    // Roots of z^p + a1 z^(p-1) + ... + ap.
    std::vector<Complex> coefficients{1.0};
    for (int j = 1; j <= p; ++j)
        coefficients.push_back(gap.GetCoefficient(j));
    double nearest = 1e9;
    for (const Complex& root : polynomialRoots(coefficients))
        nearest = std::min(nearest, std::abs(root - rho));
    EXPECT_LT(nearest, 0.1);
    EXPECT_LT(std::abs(-gap.GetReflectionCoefficient(1) - rho), 0.15); // the first-order fit alone
}

TEST(GapSynthesis, NoiseHasZeroMeanAndTheModelsErrorPower)
{
    // Two samples fit order 0, so the synthesis is the noise itself, scaled by
    // the root of the mean power of the two samples.
    std::srand(2024);
    GapFilter gap;
    gap.Calculate(1, 4000, 0);
    const double re[2] = {3.0, -1.0}, im[2] = {1.0, 2.0};
    const double power = (9.0 + 1.0 + 1.0 + 4.0) / 2.0;
    double sumRe = 0, sumIm = 0, sqRe = 0, sqIm = 0, cross = 0;
    int count = 0;
    std::vector<Complex> previous;
    for (int call = 0; call < 5; ++call) {
        gap.GenerateMissPWData(re, im, 2);
        ASSERT_EQ(gap.GetModelOrder(), 0);
        const std::vector<Complex> out = output(gap);
        EXPECT_NE(out, previous); // fresh seeds every call
        for (std::size_t i = 1; i + 1 < out.size(); ++i) {
            sumRe += out[i].real();
            sumIm += out[i].imag();
            sqRe += out[i].real() * out[i].real();
            sqIm += out[i].imag() * out[i].imag();
            cross += out[i].real() * out[i].imag();
            ++count;
        }
        previous = out;
    }
    const double sd = std::sqrt(power);
    EXPECT_NEAR(sumRe / count, 0.0, 0.03 * sd);
    EXPECT_NEAR(sumIm / count, 0.0, 0.03 * sd);
    EXPECT_NEAR(sqRe / count / power, 1.0, 0.04);
    EXPECT_NEAR(sqIm / count / power, 1.0, 0.04);
    EXPECT_NEAR(cross / count / power, 0.0, 0.03);
}

TEST(GapSynthesis, NegativeLengthsAreRefused)
{
    GapFilter gap;
    gap.Calculate(2, 6, 1);
    gap.Calculate(-1, 6, 1);
    EXPECT_EQ(gap.GetOutputLength(), 6 + 2 * 3 + 1);

    GapFilter fresh; // before any Calculate: a fit, but nothing to write
    const Record r = fixedRecord(9);
    fresh.GenerateMissPWData(r.re.data(), r.im.data(), 9);
    EXPECT_EQ(fresh.GetModelOrder(), 3);
    EXPECT_EQ(fresh.GetOutputLength(), 0);
}
