#include "vectormath/CVectormath.h"
#include "vectormath/ReferenceKernelsII.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace
{
struct Bands
{
    std::vector<short> low, high;
};

Bands separate(const std::vector<unsigned char>& image, int w, int h)
{
    Bands b{std::vector<short>(image.size(), -1), std::vector<short>(image.size(), -1)};
    CVectormath::SeparateBands(image.data(), b.low.data(), b.high.data(), w, h);
    return b;
}

TEST(SeparateBands, MatchesReferenceOnRandomImagesOfManyWidths)
{
    std::mt19937 rng(21);
    for (int w = 1; w <= 45; ++w)
        for (int h : {1, 2, 4, 5, 6, 9}) {
            const auto image = ref2::randomBytes(rng, std::size_t(w * h));
            const Bands got = separate(image, w, h);
            Bands want{std::vector<short>(image.size()), std::vector<short>(image.size())};
            ref2::separateBands(image.data(), want.low.data(), want.high.data(), w, h);
            ASSERT_EQ(got.low, want.low) << w << "x" << h;
            ASSERT_EQ(got.high, want.high) << w << "x" << h;
        }
}

TEST(SeparateBands, ConstantImagesHaveNoHighBand)
{
    for (unsigned char g : {0, 77, 255}) {
        const std::vector<unsigned char> image(30 * 20, g);
        const Bands b = separate(image, 30, 20);
        for (std::size_t i = 0; i < image.size(); ++i) {
            ASSERT_EQ(b.low[i], g * 128);
            ASSERT_EQ(b.high[i], 0);
        }
    }
}

TEST(SeparateBands, SingleBrightPixel)
{
    const int w = 24, h = 20;
    std::vector<unsigned char> image(std::size_t(w * h), 0);
    image[10 * w + 10] = 255;
    const Bands b = separate(image, w, h);
    EXPECT_EQ(b.low[10 * w + 10], 4590);
    EXPECT_EQ(b.high[10 * w + 10], 28050);
    EXPECT_EQ(b.low[8 * w + 8], 127);
    EXPECT_EQ(b.high[8 * w + 8], -127);
}

TEST(SeparateBands, TwelveByTwelveFiltersOnlyTheInterior)
{
    std::mt19937 rng(22);
    const auto image = ref2::randomBytes(rng, 144);
    const Bands b = separate(image, 12, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const int i = y * 12 + x;
            const bool frame = x < 2 || y < 2 || x > 9 || y > 9;
            if (frame) {
                EXPECT_EQ(b.low[i], image[i] * 128);
                EXPECT_EQ(b.high[i], 0);
            }
            EXPECT_EQ(b.low[i] + b.high[i], image[i] * 128);
        }
}

TEST(CombineBands, InvertsSeparateBandsAndClamps)
{
    std::mt19937 rng(23);
    const int w = 37, h = 11;
    const auto image = ref2::randomBytes(rng, std::size_t(w * h));
    const Bands b = separate(image, w, h);
    std::vector<unsigned char> back(image.size(), 0);
    CVectormath::CombineBands(back.data(), b.low.data(), b.high.data(), w * h);
    EXPECT_EQ(back, image);

    for (int count = 0; count <= 40; ++count) {
        const auto low = ref2::randomShorts(rng, std::size_t(count) + 1);
        const auto high = ref2::randomShorts(rng, std::size_t(count) + 1);
        std::vector<unsigned char> out(std::size_t(count) + 1, 7);
        CVectormath::CombineBands(out.data(), low.data(), high.data(), count);
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(out[i], ref2::combineBand(low[i], high[i])) << count << " " << i;
        ASSERT_EQ(out[count], 7);
    }
    const short big[2] = {32000, -32000}, zero[2] = {32000, 0};
    unsigned char out[2];
    CVectormath::CombineBands(out, big, zero, 2);
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[1], 0);
}

struct AlignedFree
{
    void operator()(float* p) const { CVectormath::aligned_free(p); }
};
using Table = std::unique_ptr<float, AlignedFree>;

TEST(CreateFFTCoeffs, CosinesThenSinesInAnAlignedTable)
{
    const Table t(CVectormath::CreateFFTCoeffs(16));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(t.get()) % 16, 0u);
    EXPECT_EQ(t.get()[0], 1.0f);
    EXPECT_EQ(t.get()[4], float(std::cos(3.141592653589793 / 2)));
    EXPECT_EQ(t.get()[16], 0.0f);
    EXPECT_EQ(t.get()[20], 1.0f);
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(t.get()[k], float(std::cos(6.283185307179586 * k / 16)));
        EXPECT_EQ(t.get()[16 + k], float(std::sin(6.283185307179586 * k / 16)));
    }
    EXPECT_EQ(CVectormath::CreateFFTCoeffs(0), nullptr);
    EXPECT_EQ(CVectormath::CreateFFTCoeffs(-5), nullptr);
    EXPECT_EQ(CVectormath::CreateFFTCoeffs(std::numeric_limits<int>::max()), nullptr);
}

TEST(FFTmagnitude, RejectsLengthsThatAreNotPowersOfTwoFromSixteen)
{
    std::vector<float> signal(64, 1.0f), mags(64, -3.0f);
    const Table t(CVectormath::CreateFFTCoeffs(64));
    for (int n : {0, 1, 8, 24, 48, -16}) {
        EXPECT_EQ(CVectormath::FFTmagnitude(mags.data(), signal.data(), t.get(), n), 1.0f) << n;
        for (float m : mags)
            ASSERT_EQ(m, -3.0f);
    }
}

TEST(FFTmagnitude, MatchesReferenceAndFindsATone)
{
    std::mt19937 rng(24);
    for (int n : {16, 32, 64, 128}) {
        const Table t(CVectormath::CreateFFTCoeffs(n));
        const auto signal = ref2::randomFloats(rng, std::size_t(n), -1, 1);
        std::vector<float> got(static_cast<std::size_t>(n) + 1, -3.0f), want(static_cast<std::size_t>(n));
        const float best = CVectormath::FFTmagnitude(got.data(), signal.data(), t.get(), n);
        ASSERT_TRUE(ref2::sameFloat(best, ref2::fftMagnitude(want.data(), signal.data(), t.get(), n)));
        for (int k = 0; k < n; ++k)
            ASSERT_TRUE(ref2::sameFloat(got[k], want[k])) << n << " " << k;
        EXPECT_EQ(got[n], -3.0f);
    }
    const int n = 32;
    const Table t(CVectormath::CreateFFTCoeffs(n));
    std::vector<float> tone(n), mags(n);
    for (int k = 0; k < n; ++k)
        tone[k] = float(std::cos(6.283185307179586 * 5 * k / n));
    const float best = CVectormath::FFTmagnitude(mags.data(), tone.data(), t.get(), n);
    EXPECT_NEAR(best, n / 2.0f, 1e-3);
    EXPECT_NEAR(mags[5], n / 2.0f, 1e-3);
    EXPECT_NEAR(mags[n - 5], n / 2.0f, 1e-3);
    EXPECT_NEAR(mags[3], 0.0f, 1e-3);

    std::vector<float> zeros(n, 0.0f);
    EXPECT_EQ(CVectormath::FFTmagnitude(mags.data(), zeros.data(), t.get(), n), 0.0f);
}

TEST(FFTmagnitude, NaNSamplesLeaveTheMaximumDefined)
{
    const int n = 16;
    const Table t(CVectormath::CreateFFTCoeffs(n));
    std::vector<float> signal(n, 0.0f), mags(n);
    signal[3] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(CVectormath::FFTmagnitude(mags.data(), signal.data(), t.get(), n), 0.0f);
    EXPECT_TRUE(std::isnan(mags[0]));
}
} // namespace
