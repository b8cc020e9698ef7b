#include "ColourTestSetups.h"

#include "imgchain/ColorMap.h"

#include <QSize>
#include <gtest/gtest.h>

#include <cstring>

using namespace colourtest;

namespace
{
constexpr int W = 8;
constexpr int H = 4;

// Colour (row y, column x) = 0x00yy0x with a marker in the top byte, so a
// test sees which entry was picked and whether the top byte was cleared.
ColorMap map(int rows = 256, int columns = 4)
{
    std::vector<std::uint32_t> table(std::size_t(rows * columns));
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
            table[std::size_t(x + columns * y)] = 0x7f000000u | std::uint32_t(y) << 8 | std::uint32_t(x);
    return ColorMap(1, QSize(columns, rows), table.data());
}

struct Composition : ::testing::Test {
    ColourProbe p;
    std::int32_t grey[256];
    std::uint8_t b[W * H];
    std::int32_t out[W * H];

    void SetUp() override
    {
        p.SetImageDimensions(W, H);
        for (int i = 0; i < 256; ++i)
            grey[i] = 0x010101 * i;
        std::memset(b, 100, sizeof b);
        std::memset(out, 0x55, sizeof out);
        // Columns 2 to 5 of row 1 to columns 2 to 5 of row 2: as raster
        // positions 10 to 21, which takes in the end of row 1 and the start of row 2.
        p.m_colorBox = URect(2, 1, 5, 2);
    }
    void mode(dopplerMode m, int priority = 255, int threshold = 0, int minPower = 0)
    {
        p.SetDopplerMode(m);
        prmsFilterColor f;
        f.m_priority = priority;
        f.m_threshold = threshold;
        f.m_stickMethod = minPower;
        p.SetFilterParams(f);
    }
    void fill(std::uint8_t x, std::uint8_t y, std::uint8_t t, std::uint8_t z = 0)
    {
        std::memset(p.m_imageX.Ptr(), x, W * H);
        std::memset(p.m_imageY.Ptr(), y, W * H);
        std::memset(p.m_imageT.Ptr(), t, W * H);
        std::memset(p.m_imageZ.Ptr(), z, W * H);
    }
    static std::int32_t colour(int x, int y) { return std::int32_t(0x7f000000u | std::uint32_t(y) << 8 | std::uint32_t(x)); }
};
} // namespace

TEST_F(Composition, MapsThatAreNot256RowsHighWriteNothing)
{
    mode(DOPPLER_VELOCITY);
    fill(255, 200, 255);
    const ColorMap shortMap = map(255);
    EXPECT_FALSE(p.MergeToXRGBColor(b, out, grey, shortMap, nullptr));
    EXPECT_FALSE(p.GetXRGBColorOnly(out, shortMap));
    for (std::int32_t v : out)
        ASSERT_EQ(v, 0x55555555);
    EXPECT_FALSE(p.MergeToXRGBColor(nullptr, out, grey, map(), nullptr));
    EXPECT_FALSE(p.MergeToXRGBColor(b, out, nullptr, map(), nullptr));
    EXPECT_FALSE(p.GetXRGBColorOnly(nullptr, map()));
}

TEST_F(Composition, BoxIsARangeOfRasterPositions)
{
    mode(DOPPLER_VELOCITY);
    fill(255, 200, 255);
    ASSERT_TRUE(p.MergeToXRGBColor(b, out, grey, map(), nullptr));
    std::int32_t alone[W * H];
    ASSERT_TRUE(p.GetXRGBColorOnly(alone, map()));
    for (int i = 0; i < W * H; ++i) {
        const bool inside = i >= 10 && i <= 21;
        EXPECT_EQ(out[i], inside ? colour(3, 200) : grey[100]) << i;
        EXPECT_EQ(alone[i], inside ? colour(3, 200) : 0) << i;
    }
}

TEST_F(Composition, VelocityThresholdAroundStillness)
{
    mode(DOPPLER_VELOCITY, 255, 5);
    for (const auto& [velocity, shown] : {std::pair{132, false}, {122, false}, {133, true}, {121, true}}) {
        fill(0, std::uint8_t(velocity), 255);
        ASSERT_TRUE(p.MergeToXRGBColor(b, out, grey, map(), nullptr));
        EXPECT_EQ(out[12], shown ? colour(0, velocity) : grey[100]) << velocity;
        ASSERT_TRUE(p.GetXRGBColorOnly(out, map()));
        EXPECT_EQ(out[12], shown ? colour(0, velocity) : 0) << velocity;
    }
}

TEST_F(Composition, VelocityNeedsPowerAboveTheMinimum)
{
    mode(DOPPLER_VELOCITY, 255, 0, 10);
    fill(0, 200, 10);
    ASSERT_TRUE(p.MergeToXRGBColor(b, out, grey, map(), nullptr));
    EXPECT_EQ(out[12], grey[100]);
    fill(0, 200, 11);
    ASSERT_TRUE(p.MergeToXRGBColor(b, out, grey, map(), nullptr));
    EXPECT_EQ(out[12], colour(0, 200));
}

TEST_F(Composition, PowerModeGivesWayToBrightEchoes)
{
    mode(DOPPLER_POWER, 150);
    fill(1, 127, 0);
    b[12] = 150;
    b[13] = 151;
    ASSERT_TRUE(p.MergeToXRGBColor(b, out, grey, map(), nullptr));
    EXPECT_EQ(out[12], colour(0, 127));
    EXPECT_EQ(out[13], grey[151]);
    // Alone, only zero power is black.
    ASSERT_TRUE(p.GetXRGBColorOnly(out, map()));
    EXPECT_EQ(out[12], colour(0, 127));
    fill(0, 127, 0);
    ASSERT_TRUE(p.GetXRGBColorOnly(out, map()));
    EXPECT_EQ(out[12], 0);
}

TEST_F(Composition, TissueColourIsShadedByTheEcho)
{
    mode(DOPPLER_TISSUE);
    fill(255, 140, 0); // colour 0x008c03
    b[12] = 127;
    b[13] = 255;
    b[14] = 0;
    b[15] = 200;
    ASSERT_TRUE(p.MergeToXRGBColor(b, out, grey, map(), nullptr));
    EXPECT_EQ(out[12], 0x008c03);
    EXPECT_EQ(out[13], 0xffffff);
    EXPECT_EQ(out[14], 0);
    EXPECT_EQ(out[15], (255 * 73 / 128) << 16 | (140 + 115 * 73 / 128) << 8 | (3 + 252 * 73 / 128));
    fill(255, 127, 0);
    ASSERT_TRUE(p.MergeToXRGBColor(b, out, grey, map(), nullptr));
    EXPECT_EQ(out[12], grey[127]);
    // Alone, velocities next to stillness are black and the rest lose the top byte.
    for (const auto& [velocity, expected] : {std::pair{126, 0}, {128, 0}, {129, 129 << 8 | 3}}) {
        fill(255, std::uint8_t(velocity), 0);
        ASSERT_TRUE(p.GetXRGBColorOnly(out, map()));
        EXPECT_EQ(out[12], expected) << velocity;
    }
}

TEST_F(Composition, FlowTintsTheEchoWithoutAnyTest)
{
    mode(DOPPLER_FLOW, 0, 255, 255);
    fill(0, 127, 0, 0);
    b[12] = 60;
    ASSERT_TRUE(p.MergeToXRGBColor(b, out, grey, map(), nullptr));
    EXPECT_EQ(out[12], (0 << 16) | (50 << 8) | 60);
    std::memset(p.m_imageZ.Ptr(), 200, W * H);
    ASSERT_TRUE(p.MergeToXRGBColor(b, out, grey, map(), nullptr));
    EXPECT_EQ(out[12], (200 << 16) | (((200 + 300) / 6) << 8) | 60);
    EXPECT_EQ(out[0], grey[100]);
}

TEST_F(Composition, MaskKeepsGreyWhereItIsZeroAndBlackAlone)
{
    mode(DOPPLER_VELOCITY);
    fill(0, 200, 255);
    std::uint8_t mask[W * H];
    std::memset(mask, 1, sizeof mask);
    mask[12] = 0;
    ASSERT_TRUE(p.MergeToXRGBColor(b, out, grey, map(), mask));
    EXPECT_EQ(out[12], grey[100]);
    EXPECT_EQ(out[13], colour(0, 200));
    ASSERT_TRUE(p.GetXRGBColorOnly(out, map(), mask));
    EXPECT_EQ(out[12], 0);
    EXPECT_EQ(out[13], colour(0, 200));
}
