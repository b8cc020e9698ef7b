#include "Strategy/ImageHistogram.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Image = std::vector<unsigned char>;

// lines of samples each, line after line, from rows of pixel values.
Image image(const std::vector<std::vector<unsigned char>>& lines)
{
    Image pixels;
    for (const auto& line : lines)
        pixels.insert(pixels.end(), line.begin(), line.end());
    return pixels;
}

std::vector<unsigned char> line(int first, unsigned char head, std::vector<unsigned char> tail)
{
    std::vector<unsigned char> pixels(static_cast<std::size_t>(first), head);
    pixels.insert(pixels.end(), tail.begin(), tail.end());
    return pixels;
}

TEST(ImageHistogram, BinsCoverTheRangeInEqualWidths)
{
    struct Case {
        int requested, range, bins, width;
    } cases[] = {
        {128, 256, 128, 2}, {100, 256, 128, 2}, // the width is whole: the count follows from it
        {300, 256, 256, 1}, // more bins than grey values
        {0, 256, 1, 256}, // no bins asked: one
        {-4, 256, 1, 256},  {100, 200, 100, 2}, {10, 0, 0, 0}, {10, -5, 0, 0},
    };
    for (const Case& c : cases) {
        ImageHistogram histogram;
        EXPECT_EQ(histogram.SetBinSize(c.requested, c.range), c.bins) << c.requested << " over " << c.range;
        EXPECT_EQ(histogram.GetBinWidth(), c.width) << c.requested << " over " << c.range;
    }
}

TEST(ImageHistogram, GreyValuesPastASmallRangeFallInTheLastBin)
{
    Image pixels = image({line(12, 255, {})});
    ImageHistogram histogram;
    int bins = 100;
    histogram.ConstructHist(bins, 200, pixels.data(), 1, 12);
    ASSERT_EQ(bins, 100);
    EXPECT_EQ(histogram.GetCount(99), 12);

    // No range: no bins, nothing counted, no statistics.
    histogram.ConstructHist(bins, 0, pixels.data(), 1, 12);
    EXPECT_EQ(bins, 0);
    EXPECT_FALSE(histogram.CalcHistParam());
    EXPECT_EQ(histogram.GetMean(), 0);
}

TEST(ImageHistogram, DarkLinesAreBlankedInTheCallersImageAndLeftOut)
{
    // From sample 10 on, the first line averages 19.9 (bright samples before
    // that do not count), the second exactly 20.
    std::vector<unsigned char> dark = line(10, 200, {20, 20, 20, 20, 20, 20, 20, 20, 20, 19});
    std::vector<unsigned char> kept = line(10, 0, std::vector<unsigned char>(10, 20));
    Image pixels = image({dark, kept});
    ImageHistogram histogram;
    int bins = 128;
    histogram.ConstructHist(bins, 256, pixels.data(), 2, 20);
    EXPECT_EQ(histogram.GetUsedLines(), 1);
    EXPECT_EQ(Image(pixels.begin(), pixels.begin() + 20), Image(20, 0));
    EXPECT_EQ(Image(pixels.begin() + 20, pixels.end()), kept);
    EXPECT_EQ(histogram.GetCount(100), 0);
    EXPECT_EQ(histogram.GetCount(10), 10);
    ASSERT_TRUE(histogram.CalcHistParam());
    // The bin starting at 20 holds every counted pixel but is never the peak.
    EXPECT_EQ(histogram.GetPeak(), 0);
    // Ten counted pixels of 20 over the 20 pixels of the one line used.
    EXPECT_FLOAT_EQ(histogram.GetMean(), 10);
}

TEST(ImageHistogram, AnAllBlackImageHasNoLinesAndNoStatistics)
{
    Image pixels(4 * 16, 0);
    ImageHistogram histogram;
    int bins = 128;
    histogram.ConstructHist(bins, 256, pixels.data(), 4, 16);
    EXPECT_EQ(histogram.GetUsedLines(), 0);
    ASSERT_TRUE(histogram.CalcHistParam());
    for (float result : {histogram.GetMean(), histogram.GetSD(), histogram.GetVariance(), histogram.GetSkewness(),
                         histogram.GetPeak()})
        EXPECT_EQ(result, 0);
}

TEST(ImageHistogram, ShortLinesGiveAnEmptyHistogram)
{
    Image pixels(3 * 10, 90);
    ImageHistogram histogram;
    int bins = 128;
    histogram.ConstructHist(bins, 256, pixels.data(), 3, 10);
    EXPECT_EQ(pixels, Image(30, 90)) << "nothing blanked";
    EXPECT_EQ(histogram.GetCount(45), 0);
    ASSERT_TRUE(histogram.CalcHistParam());
    EXPECT_EQ(histogram.GetMean(), 0);
    EXPECT_EQ(histogram.GetPeak(), 0);

    // A negative line count reads nothing.
    histogram.ConstructHist(bins, 256, pixels.data(), -2, 15);
    EXPECT_EQ(histogram.GetCount(45), 0);
}

TEST(ImageHistogram, NothingToDescribeBeforeAHistogramIsBuilt)
{
    ImageHistogram histogram;
    EXPECT_FALSE(histogram.CalcHistParam());
    EXPECT_EQ(histogram.GetMean(), 0);
    EXPECT_EQ(histogram.GetSD(), 0);
    EXPECT_EQ(histogram.GetSkewness(), 0);
    EXPECT_EQ(histogram.GetPeak(), 0);
}

TEST(ImageHistogram, StatisticsOfSmallImagesWorkedByHand)
{
    struct Case {
        const char* name;
        Image pixels;
        int lines, samples;
        float mean, sd, skewness, peak;
    } cases[] = {
        // Counts 10 at 50, 2 at 60, 10 at 100, 2 at 30 over N 24: mean
        // 1680 / 24, variance 16400 / 23, third moment 60000 / sd³ / 23;
        // of the two largest counts the first is the peak.
        {"two lines", image({line(10, 50, {60, 60}), line(10, 100, {30, 30})}), 2, 12, 70.0f, 26.702874f, 0.137009f,
         50.0f},
        // Ten black pixels are not counted but are part of N: mean 400 / 20,
        // variance 10 * 20² / 19, third moment 10 * 20³ / sd³ / 19.
        {"black half", image({line(10, 0, std::vector<unsigned char>(10, 40))}), 1, 20, 20.0f, 14.509525f, 1.378405f,
         40.0f},
        // Odd grey values count at the start of their bin.
        {"bin starts", image({line(10, 41, {41, 41})}), 1, 12, 40.0f, 0.0f, 0.0f, 40.0f},
    };
    for (Case& c : cases) {
        ImageHistogram histogram;
        int bins = 128;
        histogram.ConstructHist(bins, 256, c.pixels.data(), c.lines, c.samples);
        ASSERT_TRUE(histogram.CalcHistParam()) << c.name;
        EXPECT_NEAR(histogram.GetMean(), c.mean, 1e-4) << c.name;
        EXPECT_NEAR(histogram.GetSD(), c.sd, 1e-4) << c.name;
        EXPECT_NEAR(histogram.GetSkewness(), c.skewness, 1e-4) << c.name;
        EXPECT_EQ(histogram.GetPeak(), c.peak) << c.name;
    }
}

} // namespace
