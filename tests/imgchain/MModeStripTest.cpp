/*
 * Feeds lines to MProcessor and reads back the strip, in which each accepted line becomes one
 * column. Process takes a raw echo line and converts it, while Process8Bits takes grey samples
 * that are ready. Both resample the line onto the rows by the kind of table that
 * kvz::depthrows::Build makes, two samples and their weights per row. CalcAll has to follow a
 * change of size or parameters before lines are fed. The current line is the column written last,
 * so a new strip of width 8 starts at 7 and its first line wraps to column 0.
 */
#include "imgchain/BModeRoadFixture.h"
#include "imgchain/InverseDistanceRows.h"
#include "imgchain/MProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace {

// 40 MHz at 1540 m/s: 19.25 um per sample.
constexpr int kStripFs = 40000000;
// 1540 m/s over 40 MHz is 38.5 um of travel per sample, halved because the echo goes there and
// back.
constexpr double kSampleSize = 19.25;

TEST(DepthRowTable, WeighsTheTwoNearestSamplesByInverseDistance)
{
    std::vector<std::int16_t> sample;
    std::vector<std::array<std::int16_t, 2>> weights;
    // 10 samples span 192.5 um: 4 rows step 48 um.
    kvz::depthrows::Build(4, 10, kSampleSize, sample, weights);
    ASSERT_EQ(sample.size(), 4u);
    // A sample's weight is the distance to the other sample over the spacing, times 256, with the
    // fraction dropped. Row 1 gives 9.75 / 19.25 * 256 = 129.66, so 129, and 9.5 / 19.25 * 256 =
    // 126.3, so 126. The dropped fractions make such a pair add up to 255; row 0 hits its sample
    // exactly and gets the full 256.
    struct Row {
        int sample, w0, w1;
    };
    // Row 1 at 48 um lies 9.5 um below sample 2 and 9.75 um above sample 3;
    // row 2 at 96 um is 0.25 um short of sample 5; row 3 at 144 um is
    // 9.25 um past sample 7 and 10 um short of sample 8.
    const Row expected[] = {{0, 256, 0}, {2, 129, 126}, {4, 3, 252}, {7, 132, 123}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sample[std::size_t(i)], expected[i].sample);
        EXPECT_EQ(weights[std::size_t(i)][0], expected[i].w0);
        EXPECT_EQ(weights[std::size_t(i)][1], expected[i].w1);
    }
}

TEST(DepthRowTable, NoSampleSpacingLeavesEveryRowEmpty)
{
    // The vector starts with the wrong length and a stale value, so Build must both resize and
    // overwrite it.
    std::vector<std::int16_t> sample{5};
    std::vector<std::array<std::int16_t, 2>> weights;
    kvz::depthrows::Build(3, 10, 0.0, sample, weights);
    ASSERT_EQ(sample.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(sample[i], 0);
        EXPECT_EQ(weights[i][0] + weights[i][1], 0);
    }
}

// A processor ready to take lines. The setters come first and CalcAll last, since the tables are
// built from the size and the parameters together.
struct Strip {
    static constexpr int N = 64;
    MProcessor m;
    prmsScanConvertSpectrum sc;

    explicit Strip(int width = 8, int height = 100)
    {
        sc.m_numSamples = N;
        sc.m_samplingFreq = kStripFs;
        m.SetImageDimensions(width, height);
        m.SetScParams(sc);
        m.SetRfIqParams(bmodetest::rfParams(N));
        m.CalcAll();
    }
    // Rows lie one after another, so a pixel is at y * width + x. The width is asked for on each
    // call, which keeps the helper right after a resize.
    std::uint8_t pixel(int x, int y) const
    {
        int w = 0, h = 0;
        m.GetImageDimensions(w, h);
        return m.GetImage()[std::size_t(y) * std::size_t(w) + std::size_t(x)];
    }
    // One RF line of a 5 MHz echo whose strength grows with depth.
    static std::vector<std::int16_t> echoLine()
    {
        std::vector<std::int16_t> rf(4 * N + 64, 0);
        // A phase step of pi / 4 repeats every 8 samples, which at 40 MHz is 5 MHz. The largest
        // amplitude, 200 + 40 * 255 = 10400, stays well inside 16 bits.
        for (int i = 0; i < 4 * N; ++i)
            rf[std::size_t(i)] = std::int16_t((200.0 + 40.0 * i) * std::cos(std::numbers::pi / 4 * i));
        return rf;
    }
    bool process(const std::vector<std::int16_t>& rf)
    {
        return m.Process(reinterpret_cast<const std::uint8_t*>(rf.data()));
    }
};

TEST(MModeStrip, ColumnIsTheDepthResampledLineWithRowZeroBlank)
{
    Strip s(4, 8);
    std::vector<std::uint8_t> line(Strip::N);
    // The largest value is 3 * 63 = 189, so no sample wraps.
    for (int i = 0; i < Strip::N; ++i)
        line[std::size_t(i)] = std::uint8_t(3 * i);
    ASSERT_TRUE(s.m.Process8Bits(line.data()));
    // 64 samples over 8 rows: 154 um per row, exactly 8 samples, so row y
    // reads sample 8y alone; the first row is blank although sample 0 is not.
    line[0] = 77;
    // This second line goes to column 1, the one examined below; the first went to column 0.
    ASSERT_TRUE(s.m.Process8Bits(line.data()));
    EXPECT_EQ(s.pixel(1, 0), 0);
    for (int y = 1; y < 8; ++y)
        EXPECT_EQ(s.pixel(1, y), 24 * y) << y;
    EXPECT_EQ(s.pixel(2, 5), 0) << "only the current column is written";
    EXPECT_EQ(s.m.GetCurrentLine(), 1);
}

TEST(MModeStrip, RowsBetweenSamplesBlendTheirGreyMappedNeighbours)
{
    Strip s(4, 100);
    prmsMapB invert;
    invert.m_gamma = 100;
    invert.m_mapCenter = 128;
    invert.m_invert = 1;
    s.m.SetMapCompressionParams(invert);
    // Without this call the new map settings would not reach the grey map used for the line.
    s.m.CalcAll();
    std::vector<std::uint8_t> line(Strip::N);
    for (int i = 0; i < Strip::N; ++i)
        line[std::size_t(i)] = std::uint8_t(3 * i);
    ASSERT_TRUE(s.m.Process8Bits(line.data()));
    // 12 um per row: row 1 still reads sample 0 and stays blank; row 2 lies
    // 4.75 um past sample 1 and 14.5 um short of sample 2 (weights 192, 63).
    GammaMap g;
    g.Init(100, 0, 0, 128, true);
    const std::uint8_t* G = g.GetMap();
    EXPECT_EQ(s.pixel(0, 1), 0);
    // Samples 1 and 2 hold 3 and 6. They go through the map first and are blended afterwards, each
    // with its weight out of 256.
    EXPECT_EQ(s.pixel(0, 2), (G[6] * 63 + G[3] * 192) >> 8);
    EXPECT_GT(s.pixel(0, 2), 200) << "the inverting map was applied";
}

TEST(MModeStrip, ProcessesEchoLinesOnlyForHeightsThatAreMultiplesOfFour)
{
    const auto rf = Strip::echoLine();
    Strip good(8, 100);
    ASSERT_TRUE(good.process(rf));
    int deep = 0;
    // Row 0 is left out because it stays blank whatever the line holds.
    for (int y = 1; y < 100; ++y)
        deep = std::max(deep, int(good.pixel(0, y)));
    EXPECT_GT(deep, 0) << "the converted echo reaches the strip";
    EXPECT_EQ(good.m.GetCurrentLine(), 0);

    Strip odd(8, 102);
    EXPECT_FALSE(odd.process(rf));
    // 7 is the starting position of an 8-column strip, so the refused line used up no column.
    EXPECT_EQ(odd.m.GetCurrentLine(), 7) << "the column did not advance";
    EXPECT_FALSE(good.m.Process(nullptr));
    EXPECT_FALSE(good.m.Process8Bits(nullptr));
}

TEST(MModeStrip, RefusesLinesUntilTheTablesFollowANewSize)
{
    Strip s(8, 100);
    ASSERT_TRUE(s.m.SetImageDimensions(8, 40));
    const std::vector<std::uint8_t> line(Strip::N, 200);
    EXPECT_FALSE(s.m.Process8Bits(line.data())) << "a 100-row table must not write into a 40-row strip";
    s.m.CalcAll();
    EXPECT_TRUE(s.m.Process8Bits(line.data()));
}

TEST(MModeStrip, ColumnPositionWrapsAndIgnoresOutOfRangeSettings)
{
    Strip s(5, 8);
    const std::vector<std::uint8_t> line(Strip::N, 90);
    // Five lines fill columns 0 to 4, the first of them reached by wrapping from the starting
    // position 4.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(s.m.Process8Bits(line.data()));
    EXPECT_EQ(s.m.GetCurrentLine(), 4);
    for (int bad : {-1, 5}) {
        s.m.SetCurrentLine(bad);
        EXPECT_EQ(s.m.GetCurrentLine(), 4) << bad;
    }
    // The setter names the column that the next line goes to, whereas the getter names the one
    // written last, hence 2 for 3.
    s.m.SetCurrentLine(3);
    EXPECT_EQ(s.m.GetCurrentLine(), 2);
    s.m.IncCurrentLine();
    s.m.IncCurrentLine();
    EXPECT_EQ(s.m.GetCurrentLine(), 4);

    // Row 4 reads sample 32 alone at full weight, so the constant 90 comes through undiminished.
    EXPECT_EQ(s.pixel(2, 4), 90);
    ASSERT_TRUE(s.m.SetImageDimensions(6, 8));
    EXPECT_EQ(s.m.GetCurrentLine(), 5) << "a resize restarts at column 0";
    EXPECT_EQ(s.pixel(2, 4), 0) << "a resize clears the strip";
    // A refused size must not restart the column position either.
    EXPECT_FALSE(s.m.SetImageDimensions(-1, 8));
    EXPECT_EQ(s.m.GetCurrentLine(), 5);
}

TEST(MModeStrip, RawLinesKeepEachConvertedLine)
{
    Strip s(4, 8);
    const auto rf = Strip::echoLine();
    ASSERT_TRUE(s.process(rf));
    ASSERT_TRUE(s.process(rf));
    int lines = 0, samples = 0;
    s.m.GetRawDataSize(lines, samples);
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(samples, Strip::N);
    const std::uint8_t* raw = s.m.GetRawData();
    ASSERT_NE(raw, nullptr);
    // Both columns hold the same line past the converter's delay.
    int nonZero = 0;
    // The raw buffer holds the lines back to back, N bytes apart, so the second line's sample i is
    // at N + i.
    for (int i = 32; i < Strip::N; ++i) {
        EXPECT_EQ(raw[i], raw[Strip::N + i]) << i;
        nonZero += raw[i] != 0;
    }
    EXPECT_GT(nonZero, 0);
}

} // namespace
