#include "FibroTestSetups.h"
#include "imgchain/ColorMap.h"

#include <gtest/gtest.h>

#include <QSize>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <random>

namespace {
// 12 windows of 100 lines: 80 samples hold a 16-sample window, the 20-sample
// margin and 11 steps of 4.
prmsFibro smallSettings()
{
    prmsFibro p = fibroSettings(0, 80);
    p.m_filteringWindowSize = 16;
    return p;
}

void ready(FibroProbe& f, const prmsFibro& p, int width = 100, int height = 24)
{
    f.SetImageDimensions(width, height);
    f.SetFibroParams(p);
    f.CalcAll();
}

// A map whose first column holds each row's own index, the second a marker.
ColorMap indexMap(int height = 256)
{
    std::vector<std::uint32_t> table;
    for (int r = 0; r < height; ++r) {
        table.push_back(std::uint32_t(r));
        table.push_back(0xABCDEFu);
    }
    return ColorMap(1, QSize(2, height), table.data());
}
} // namespace

TEST(ElastographyImage, DisplayModeChoosesTheMatrixAndNoiseShowsAsZero)
{
    struct Case {
        int display, scale, noise;
        float value; // written into the chosen matrix
        int pixel;
    };
    const Case cases[] = {
        {0, 1, 0, 0.2f, 131},    // strain: trunc(6.35 x 0.2) + 130
        {1, 1, 0, 0.5f, 133},    // displacement
        {2, 1, 0, 0.9f, 135},    // correlation
        {3, 1, 0, 0.9f, 135},    // anything above 2 shows the correlation too
        {1, 0, 0, 0.5f, 133},    // scale at least 1
        {1, 10, 0, 0.5f, 161},
        {1, 1, 4, 0.5f, 130},    // 3 is within the noise of 4
        {1, 1, 3, 0.5f, 133},
        {1, 1, 4, -0.7f, 126},   // -4 is not
        {1, 1, 0, -50.0f, 0},    // clamped
        {1, 1, 0, 50.0f, 255},
        {1, 1, 0, std::numeric_limits<float>::quiet_NaN(), 130},
    };
    for (const Case& c : cases) {
        FibroProbe f;
        prmsFibro p = smallSettings();
        p.m_display = c.display;
        p.m_scale = c.scale;
        p.m_noise = c.noise;
        ready(f, p);
        // The other matrices hold values that would show differently.
        std::fill(f.strain(), f.strain() + f.windows() * f.ensemble(), -1.0f);
        std::fill(f.displacement(), f.displacement() + f.windows() * f.ensemble(), -2.0f);
        std::fill(f.correlation(), f.correlation() + f.windows() * f.ensemble(), -3.0f);
        float* chosen = c.display == 0 ? f.strain() : c.display == 1 ? f.displacement() : f.correlation();
        f.at(chosen, 5, 40) = c.value;
        f.FillImage();
        EXPECT_EQ(c.pixel, f.image()[5 * 100 + 40]) << c.display << " " << c.value;
    }
}

TEST(ElastographyImage, MergeMapsWindowsOntoRowsAndLinesOntoColumns)
{
    FibroProbe f;
    ready(f, smallSettings(), 50, 24); // 12 windows on 24 rows, 100 lines on 50 columns
    ASSERT_EQ(12, f.windows());
    for (int h = 0; h < 12; ++h)
        for (int t = 0; t < 100; ++t)
            f.image()[std::size_t(h) * 100 + t] = std::uint8_t(10 * h + t % 7);
    std::vector<std::int32_t> dst(50 * 24, -1);
    ASSERT_TRUE(f.MergeToXRGB(dst.data(), indexMap(), nullptr));
    for (int x : {0, 1, 49}) {
        const int t = x * 100 / 50;
        EXPECT_EQ(10 * 3 + t % 7, dst[6 * 50 + x]) << x;             // row 6 lies on window 3
        EXPECT_EQ(((30 + t % 7) * 128 + (40 + t % 7) * 128) >> 8, dst[7 * 50 + x]); // halfway to 4
        EXPECT_EQ(130, dst[22 * 50 + x]);                              // the last window shows zero
        EXPECT_EQ(130, dst[23 * 50 + x]);
    }
}

TEST(ElastographyImage, MergeRefusesWhatItCannotDraw)
{
    std::vector<std::int32_t> dst(50 * 24, -1);
    FibroProbe f;
    EXPECT_FALSE(f.MergeToXRGB(dst.data(), indexMap(), nullptr)); // no image yet
    ready(f, smallSettings(), 50, 24);
    const std::uint8_t mask[50 * 24] = {};
    EXPECT_FALSE(f.MergeToXRGB(nullptr, indexMap(), nullptr));
    EXPECT_FALSE(f.MergeToXRGB(dst.data(), indexMap(255), nullptr));
    EXPECT_FALSE(f.MergeToXRGB(dst.data(), indexMap(), mask));
    EXPECT_EQ(-1, dst[0]);
    EXPECT_TRUE(f.MergeToXRGB(dst.data(), indexMap(), nullptr));
}

TEST(ElastographyFilters, NetworkMediansEqualASortedMedian)
{
    std::mt19937 random(3);
    std::uniform_int_distribution<int> level(-4, 4); // plenty of ties
    for (int trial = 0; trial < 500; ++trial) {
        float nine[9], twentyFive[25];
        for (float& v : nine)
            v = float(level(random)) * 0.5f;
        for (float& v : twentyFive)
            v = float(level(random)) * 0.25f;
        std::vector<float> a(nine, nine + 9), b(twentyFive, twentyFive + 25);
        std::nth_element(a.begin(), a.begin() + 4, a.end());
        std::nth_element(b.begin(), b.begin() + 12, b.end());
        ASSERT_EQ(a[4], FibroProbe::OptimumMedian9(nine));
        ASSERT_EQ(b[12], FibroProbe::OptimumMedian25(twentyFive));
    }
    // Every pattern of zeros and ones: a network that finds the median of
    // each finds it for any values.
    for (int bits = 0; bits < 512; ++bits) {
        float nine[9];
        for (int i = 0; i < 9; ++i)
            nine[i] = float((bits >> i) & 1);
        ASSERT_EQ(std::popcount(unsigned(bits)) >= 5 ? 1.0f : 0.0f, FibroProbe::OptimumMedian9(nine)) << bits;
    }
    float range[6] = {9, 5, 3, 1, 2, 0};
    FibroProbe::q_sort(range, 1, 4);
    EXPECT_EQ((std::vector<float>{9, 1, 2, 3, 5, 0}), std::vector<float>(range, range + 6));
}

// A matrix of 12 windows x 12 lines with distinct values.
class SmallMatrix : public ::testing::Test
{
protected:
    void SetUp() override
    {
        prmsFibro p = smallSettings();
        p.m_ensemble = 12;
        ready(f, p);
        ASSERT_EQ(12, f.windows());
        std::mt19937 random(11);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        for (int i = 0; i < 144; ++i)
            f.strain()[i] = value(random);
        original.assign(f.strain(), f.strain() + 144);
    }
    float at(int r, int c) const { return original[std::size_t(r * 12 + (c + 12) % 12)]; }

    FibroProbe f;
    std::vector<float> original;
};

TEST_F(SmallMatrix, MeanFilterWrapsLinesAndMirrorsTheFirstRowAlongItself)
{
    f.MeanFilter2Dwin3(f.strain());
    // Row 0, line 0: the row above stands in from row 0 at lines -2, 0, 2;
    // line -1 is line 11.
    const float expected = 0.2042f * at(0, 0) + 0.1238f * (at(0, 0) + at(1, 0) + at(0, -1) + at(0, 1)) +
                           0.0751f * (at(0, -2) + at(0, 2) + at(1, -1) + at(1, 1));
    EXPECT_NEAR(expected, f.at(f.strain(), 0, 0), 1e-6);
    const float inner = 0.2042f * at(5, 6) + 0.1238f * (at(4, 6) + at(6, 6) + at(5, 5) + at(5, 7)) +
                        0.0751f * (at(4, 5) + at(4, 7) + at(6, 5) + at(6, 7));
    EXPECT_NEAR(inner, f.at(f.strain(), 5, 6), 1e-6);
    const float last = 0.2042f * at(11, 3) + 0.1238f * (at(10, 3) + at(11, 3) + at(11, 2) + at(11, 4)) +
                       0.0751f * (at(10, 2) + at(10, 4) + at(11, 1) + at(11, 5));
    EXPECT_NEAR(last, f.at(f.strain(), 11, 3), 1e-6);
}

TEST_F(SmallMatrix, MedianFiltersKeepOrClearTheEdgeLinesAndStandInForMissingRows)
{
    f.MedianFilter2D(f.strain(), 3);
    EXPECT_EQ(at(0, 0), f.at(f.strain(), 0, 0));
    EXPECT_EQ(at(7, 11), f.at(f.strain(), 7, 11));
    std::vector<float> v = {at(0, -1), at(0, 1), at(0, 3), at(0, 0), at(0, 1), at(0, 2),
                            at(1, 0),  at(1, 1), at(1, 2)};
    std::nth_element(v.begin(), v.begin() + 4, v.end());
    EXPECT_EQ(v[4], f.at(f.strain(), 0, 1));

    std::copy(original.begin(), original.end(), f.strain());
    f.MedianFilter2D(f.strain(), 5);
    for (int c : {0, 1, 10, 11})
        EXPECT_EQ(0.0f, f.at(f.strain(), 4, c)) << c;
    // Row 0, line 2: the row two above from lines -2, -1, 2, 5, 6, the row
    // one above from lines -4, -3, 2, 7, 8.
    std::vector<float> w = {at(0, -2), at(0, -1), at(0, 2), at(0, 5), at(0, 6), at(0, -4), at(0, -3),
                            at(0, 2),  at(0, 7),  at(0, 8)};
    for (int r = 0; r <= 2; ++r)
        for (int c = 0; c <= 4; ++c)
            w.push_back(at(r, c));
    std::nth_element(w.begin(), w.begin() + 12, w.end());
    EXPECT_EQ(w[12], f.at(f.strain(), 0, 2));

    std::copy(original.begin(), original.end(), f.strain());
    f.MedianFilter2D(f.strain(), 4); // no such window: untouched
    EXPECT_EQ(original, std::vector<float>(f.strain(), f.strain() + 144));
}

TEST_F(SmallMatrix, WideMeanFilterKeepsALevelField)
{
    std::fill(f.strain(), f.strain() + 144, 2.0f);
    f.MeanFilter2Dwin5(f.strain());
    // The 25 weights of a sigma-2 Gaussian add up to one.
    for (int i = 0; i < 144; ++i)
        ASSERT_NEAR(2.0f, f.strain()[i], 2e-3) << i;
}

TEST(ElastographyImage, HistogramEqualisationStretchesTheMiddleNinetyPercent)
{
    FibroProbe f;
    prmsFibro p = smallSettings();
    ready(f, p); // 12 x 100 pixels
    for (std::size_t i = 0; i < f.image().size(); ++i)
        f.image()[i] = std::uint8_t(100 + i % 100); // levels 100 .. 199, equally often
    f.HistogramEqualization();
    // lo = 105 (over 5 %), hi = 194 (one above the last level under 95 %).
    EXPECT_EQ(130, f.image()[30]);
    EXPECT_EQ(130 + 10 * 255 / 89, f.image()[40]);
    EXPECT_EQ(130 - 30 * 255 / 89, f.image()[0]);
    EXPECT_EQ(255, f.image()[99]);
}
