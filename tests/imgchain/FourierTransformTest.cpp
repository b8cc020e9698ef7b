#include "imgchain/FourierTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

namespace
{
using Complex = std::complex<double>;

std::vector<Complex> directDft(const std::vector<Complex>& in, int inverse)
{
    const int N = static_cast<int>(in.size());
    const double sign = inverse ? 1.0 : -1.0;
    std::vector<Complex> out(N);
    for (int k = 0; k < N; ++k)
        for (int n = 0; n < N; ++n)
            out[k] += in[n] * std::polar(1.0, sign * 2.0 * std::numbers::pi * (static_cast<long>(k) * n % N) / N);
    return out;
}

std::vector<Complex> transform(FourierTransform& fft, const std::vector<Complex>& in)
{
    const int N = static_cast<int>(in.size());
    fft.clearFFTInputOutput(N);
    for (int n = 0; n < N; ++n) {
        fft.setFFTInputR(n, in[n].real());
        fft.setFFTInputI(n, in[n].imag());
    }
    fft.perform(0);
    std::vector<Complex> out(N);
    for (int k = 0; k < N; ++k)
        out[k] = {fft.getFFTOutputR(k), fft.getFFTOutputI(k)};
    return out;
}

void expectNear(const std::vector<Complex>& got, const std::vector<Complex>& want, double tolerance)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < got.size(); ++k)
        EXPECT_LT(std::abs(got[k] - want[k]), tolerance) << "bin " << k;
}
} // namespace

TEST(FourierTransform, ImpulseIsFlatInBothDirections)
{
    for (int inverse : {0, 1}) {
        FourierTransform fft;
        ASSERT_TRUE(fft.initFFT(16, inverse));
        std::vector<Complex> impulse(16);
        impulse[0] = 1.0;
        expectNear(transform(fft, impulse), std::vector<Complex>(16, 1.0), 1e-12);
    }
}

TEST(FourierTransform, ComplexExponentialLandsInItsBin)
{
    for (int N : {16, 12}) {
        for (int m : {0, 3, N - 1}) {
            std::vector<Complex> tone(N);
            for (int n = 0; n < N; ++n)
                tone[n] = std::polar(1.0, 2.0 * std::numbers::pi * m * n / N);
            for (int inverse : {0, 1}) {
                SCOPED_TRACE(::testing::Message() << "N " << N << " m " << m << " inverse " << inverse);
                FourierTransform fft;
                ASSERT_TRUE(fft.initFFT(N, inverse));
                std::vector<Complex> want(N);
                want[inverse ? (N - m) % N : m] = static_cast<double>(N); // unscaled
                expectNear(transform(fft, tone), want, 1e-9);
            }
        }
    }
}

TEST(FourierTransform, AgreesWithADirectDftAndLeavesTheInput)
{
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int N : {1, 7, 64, 100}) {
        std::vector<Complex> in(N);
        for (Complex& x : in)
            x = {u(gen), u(gen)};
        for (int inverse : {0, 1}) {
            FourierTransform fft;
            ASSERT_TRUE(fft.initFFT(N, inverse));
            expectNear(transform(fft, in), directDft(in, inverse), 1e-9 * N);
            for (int n = 0; n < N; ++n) {
                EXPECT_EQ(fft.getFFTInputR(n), in[n].real());
                EXPECT_EQ(fft.getFFTInputI(n), in[n].imag());
            }
        }
    }
}

TEST(FourierTransform, ReplanningAndBadIndices)
{
    FourierTransform fft;
    EXPECT_FALSE(fft.initFFT(0, 0));
    fft.perform(0); // no plan: nothing happens
    EXPECT_EQ(fft.getFFTOutputR(0), 0.0);

    ASSERT_TRUE(fft.initFFT(8, 0));
    ASSERT_TRUE(fft.initFFT(32, 1)); // the first plan and arrays are released (the leak checker watches)
    std::vector<Complex> impulse(32);
    impulse[0] = 1.0;
    expectNear(transform(fft, impulse), std::vector<Complex>(32, 1.0), 1e-12);

    fft.setFFTInputR(32, 5.0);
    fft.setFFTInputI(-1, 5.0);
    EXPECT_EQ(fft.getFFTInputR(32), 0.0);
    EXPECT_EQ(fft.getFFTOutputI(-1), 0.0);
    fft.Destroy();
    EXPECT_EQ(fft.getFFTInputR(0), 0.0);
}

TEST(FourierTransform, PlansFromSeveralThreadsAtOnce)
{
    // The displays re-plan on their own processing threads.
    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &failures] {
            for (int round = 0; round < 40; ++round) {
                const int N = 8 + 4 * ((round + t) % 5);
                FourierTransform fft;
                if (!fft.initFFT(N, round % 2)) {
                    ++failures[t];
                    continue;
                }
                std::vector<Complex> impulse(N);
                impulse[0] = 1.0;
                for (const Complex& bin : transform(fft, impulse))
                    failures[t] += std::abs(bin - 1.0) > 1e-12;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}
