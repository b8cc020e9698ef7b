#include "imgchain/CSPAdaptfilt.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace
{
using Image = std::vector<std::uint8_t>;

Image filtered(CSPAdaptfilt& filter, const Image& input, int rows, int rowLength)
{
    Image output(input.size(), 0xEE);
    EXPECT_TRUE(filter.Apply(input.data(), output.data(), rows, rowLength));
    return output;
}

Image noise(int pixels, unsigned seed)
{
    std::mt19937 random(seed);
    Image image(std::size_t(pixels), 0);
    for (std::uint8_t& v : image)
        v = std::uint8_t(random() % 256);
    return image;
}

TEST(SpeckleFilter, MidGreyImageComesBackUnchangedWhateverTheSettings)
{
    struct Settings {
        int rows, columns, scale, trim;
        bool method;
    };
    const Image flat(12 * 9, 128);
    for (const Settings s : {Settings{3, 3, 100, 1, true}, Settings{5, 7, 0, 0, false}, Settings{15, 15, 1000, 20, true},
                             Settings{1, 1, 5, 0, false}, Settings{2, 4, 50, 1, true}}) {
        CSPAdaptfilt filter;
        ASSERT_TRUE(filter.Initialize(s.rows, s.columns, s.scale, s.trim, s.method));
        EXPECT_EQ(filtered(filter, flat, 12, 9), flat) << s.rows << "x" << s.columns;
    }
}

TEST(SpeckleFilter, MidGreyPaddingLightensTheBorderOfADarkImageOnly)
{
    constexpr int rows = 6, rowLength = 7;
    CSPAdaptfilt filter;
    ASSERT_TRUE(filter.Initialize(3, 3, 100000, 0, true));
    const Image out = filtered(filter, Image(rows * rowLength, 0), rows, rowLength);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < rowLength; ++x) {
            const bool border = y == 0 || x == 0 || y == rows - 1 || x == rowLength - 1;
            const int v = out[std::size_t(y * rowLength + x)];
            if (border)
                EXPECT_GT(v, 0) << y << "," << x;
            else
                EXPECT_EQ(v, 0) << y << "," << x;
        }
    }
}

TEST(SpeckleFilter, TrimCountIsLoweredBelowTheSmallerKernelSide)
{
    CSPAdaptfilt filter;
    EXPECT_FALSE(filter.IsValid());
    ASSERT_TRUE(filter.Initialize(3, 3, 50, 5, true));
    EXPECT_TRUE(filter.IsValid());
    EXPECT_EQ(filter.GetMinMax(), 2);
    EXPECT_EQ(filter.GetFilterRows(), 3);
    EXPECT_EQ(filter.GetFilterColumns(), 3);
    EXPECT_EQ(filter.GetScaleFactor(), 50);
    EXPECT_TRUE(filter.GetMethod());

    CSPAdaptfilt copy;
    ASSERT_TRUE(copy.Initialize(&filter));
    EXPECT_EQ(copy.GetMinMax(), 2);
}

// The centre pixel's window, sorted: 0 0 | 10 20 30 40 80 | 255 255. With two
// trimmed at each end the statistics see the middle five: mean 36, squared
// deviations 2920, variance 2920 / 4 = 730; the median is 30.
TEST(SpeckleFilter, CentreIsPulledTowardTheTrimmedMeanOrTheMedian)
{
    const Image window = {0, 10, 255, 20, 80, 30, 40, 255, 0};
    struct Case {
        int scale;
        bool method;
        int expected;
    };
    // gain 500 / 730: (80 - 36) * (1 - gain) + 36 = 49.86; with the median 45.75.
    // A huge scale replaces the centre by the estimate itself.
    for (const Case c : {Case{50, true, 49}, Case{50, false, 45}, Case{100000, false, 30}, Case{100000, true, 36}}) {
        CSPAdaptfilt filter;
        ASSERT_TRUE(filter.Initialize(3, 3, c.scale, 5, c.method));
        EXPECT_EQ(filtered(filter, window, 3, 3)[4], c.expected) << c.scale << " " << c.method;
    }
}

TEST(SpeckleFilter, ZeroScaleKeepsEveryPixel)
{
    constexpr int rows = 10, rowLength = 13;
    const Image input = noise(rows * rowLength, 7);
    CSPAdaptfilt filter;
    ASSERT_TRUE(filter.Initialize(5, 3, 0, 0, true));
    EXPECT_EQ(filtered(filter, input, rows, rowLength), input);
}

TEST(SpeckleFilter, KernelsTheWindowCannotHoldAndBadSettingsAreRefused)
{
    CSPAdaptfilt filter;
    ASSERT_TRUE(filter.Initialize(5, 5, 10, 1, true));
    struct Settings {
        int rows, columns, trim;
    };
    for (const Settings s : {Settings{17, 17, 0}, Settings{16, 16, 0}, Settings{1, 300, 0}, Settings{0, 3, 0},
                             Settings{3, -1, 0}, Settings{3, 3, -1}}) {
        EXPECT_FALSE(filter.Initialize(s.rows, s.columns, 10, s.trim, true)) << s.rows << "x" << s.columns;
        EXPECT_EQ(filter.GetFilterRows(), 5);
        EXPECT_EQ(filter.GetMinMax(), 1);
    }
    EXPECT_TRUE(filter.Initialize(15, 17, 10, 0, true)); // 255 values: the largest window that fits
    EXPECT_TRUE(filter.Initialize(1, 255, 10, 0, true));

    CSPAdaptfilt never;
    Image out(9, 0xEE);
    const Image in(9, 1);
    EXPECT_FALSE(never.Apply(in.data(), out.data(), 3, 3));
    EXPECT_EQ(out, Image(9, 0xEE));
    EXPECT_FALSE(never.Initialize(&never));
    EXPECT_FALSE(never.IsValid());
}

// Even and one-pixel kernels and the largest window stay inside the padded
// image (the sanitizer would stop an overrun); the window never leaves the
// range of its own values.
TEST(SpeckleFilter, OddAndEvenKernelsStayWithinTheImageValues)
{
    constexpr int rows = 9, rowLength = 11;
    Image input = noise(rows * rowLength, 3);
    for (std::uint8_t& v : input)
        v = std::uint8_t(100 + v % 50); // 100 .. 149 so that the 128 padding lies inside
    struct Settings {
        int rows, columns;
    };
    for (const Settings s : {Settings{2, 2}, Settings{4, 1}, Settings{1, 1}, Settings{15, 17}, Settings{1, 255}}) {
        CSPAdaptfilt filter;
        ASSERT_TRUE(filter.Initialize(s.rows, s.columns, 30, 1, false));
        for (std::uint8_t v : filtered(filter, input, rows, rowLength)) {
            EXPECT_GE(v, 100) << s.rows << "x" << s.columns;
            EXPECT_LE(v, 149) << s.rows << "x" << s.columns;
        }
    }
}
} // namespace
