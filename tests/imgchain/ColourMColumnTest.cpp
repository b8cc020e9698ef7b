#include "ColourTestSetups.h"

#include <gtest/gtest.h>

using namespace colourtest;

namespace
{
using ColourMProbe = Probe<ColorMProcessor>;
constexpr int kRows = 48;

// One line at the array's centre, 500 um per sample and 250 um per row: two
// rows per sample. The colour box starts at sample 4, row 8.
prmsScanConvert columnParams()
{
    prmsScanConvert prms = scanParams();
    prms.m_microns = UPoint(250, 250);
    prms.m_lineDensity = 1;
    prms.m_imageRect = URect(96, 0, 96, kSamples);
    return prms;
}

prmsColorDoppler boxAt(int top)
{
    prmsColorDoppler d = dopplerParams();
    d.m_boxRectLD = URect(0, top, 0, 12);
    return d;
}

struct Column : ::testing::Test {
    KvzProbe probe = linearProbe();
    ColourMProbe p;

    void SetUp() override
    {
        p.SetProbe(&probe);
        p.SetImageDimensions(1, kRows);
        p.SetScParams(columnParams());
        p.SetDopplerParams(boxAt(4));
        p.SetFilterParams(filterParams());
        p.CalcAll();
    }
    std::vector<std::uint8_t> convert(dopplerMode mode)
    {
        p.SetDopplerMode(mode);
        std::uint8_t line[kSamples];
        for (int s = 0; s < kSamples; ++s)
            line[s] = std::uint8_t(10 * s);
        std::vector<std::uint8_t> column(kRows, 0xee);
        p.ScanConvertColor(line, column.data(), 1, kSamples, 255);
        return column;
    }
};
} // namespace

TEST_F(Column, RowsInterpolateTheLineBetweenItsFirstAndLastUsableSamples)
{
    URect box;
    p.GetColorBox(box);
    EXPECT_EQ(box.top, 8);
    EXPECT_EQ(box.bottom, 24);
    const struct {
        int row;
        int power, velocity, tissue; // -1: the mode's fill
    } rows[] = {
        {5, -1, -1, -1},       // above the box
        {8, -1, -1, -1},       // exactly on sample 0
        {10, 10, 10, 10},      // on sample 1
        {11, 15, 15, 15},      // halfway to sample 2
        {35, 135, 135, 135},   // halfway from sample 13 to 14
        {36, 140, -1, 140},    // on sample 14: velocity keeps clear of the last two
        {38, -1, -1, -1},      // on the last sample
        {40, -1, -1, -1},      // beyond the line
    };
    const auto power = convert(DOPPLER_POWER);
    const auto velocity = convert(DOPPLER_VELOCITY);
    const auto tissue = convert(DOPPLER_TISSUE);
    for (const auto& r : rows) {
        EXPECT_EQ(power[std::size_t(r.row)], r.power < 0 ? 0 : r.power) << r.row;
        EXPECT_EQ(velocity[std::size_t(r.row)], r.velocity < 0 ? 127 : r.velocity) << r.row;
        EXPECT_EQ(tissue[std::size_t(r.row)], r.tissue < 0 ? 127 : r.tissue) << r.row;
    }
}

TEST_F(Column, ANewColourBoxAloneRedoesTheDepthMapping)
{
    p.SetDopplerParams(boxAt(6));
    EXPECT_TRUE(p.NeedScanConversionCalc());
    p.CalcAll();
    URect box;
    p.GetColorBox(box);
    EXPECT_EQ(box.top, 12);
    const auto velocity = convert(DOPPLER_VELOCITY);
    EXPECT_EQ(velocity[10], 127); // now above the line
    EXPECT_EQ(velocity[14], 10);
}

TEST_F(Column, FramesBecomeSingleColumns)
{
    ASSERT_TRUE(p.Process(bytes(frame(4000, advancing(std::numbers::pi / 2), columnParams().GetNumLines(&probe))),
                          true, 0));
    const std::uint8_t* y = p.GetImageY();
    const std::uint8_t* t = p.GetImageT();
    EXPECT_EQ(y[20], 63); // sample 6
    EXPECT_EQ(t[20], 255);
    EXPECT_EQ(y[8], 127);
    EXPECT_EQ(y[40], 127);
    EXPECT_EQ(t[40], 127); // the fill of every mode but power
}
