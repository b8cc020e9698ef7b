/*
 * Checks how a sequencer splits a B image into focal zones, and how it reads aperture windows and
 * element masks from text files. The zone tests change settings, read them into the sequencer, run
 * CalcFocusDistances and compare the members it fills. The window and mask tests store a file and
 * call their own Calc method directly.
 */
#include "BModeRig.h"

#include "ecg/EcgTestBench.h"

#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// 40 MHz sampling at 1540 m/s: 19.25 um and one tick per sample; the image
// runs from sample 0 to 2077 (40 mm).
class FocalZoneTest : public seqbuild_test::BModeRig {
protected:
    void SetUp() override
    {
        seqbuild_test::BModeRig::SetUp();
        createB();
    }
    // The settings are read in before the calculation uses them. A failing ASSERT leaves just this
    // helper, so the calling test still goes on to its own expectations.
    void zones(int count, int blend = 0)
    {
        setInt("B Focus Count", count);
        setInt("B Focus Blend Length", blend);
        read();
        ASSERT_TRUE(seq.CalcFocusDistances());
    }
};

TEST_F(FocalZoneTest, ManualFociAreCentredOnTheFocusDepth)
{
    setInt("B Focus Depth", 10000);
    zones(2);
    // Foci are spaced by half the focus depth, 10000 / 2 = 5000: two sit 2500 to either side of
    // it, three run from 5000 to 15000.
    EXPECT_EQ(seq.m_focusDepths, (std::vector<int>{7500, 12500}));
    zones(3);
    EXPECT_EQ(seq.m_focusDepths, (std::vector<int>{5000, 10000, 15000}));
    EXPECT_EQ(Value("B Focus Depth Sequenced"), 10000);
    EXPECT_FALSE(seq.m_autoFocusing);
}

TEST_F(FocalZoneTest, ZonesOverlapByTheBlendAndTheLastFiresLonger)
{
    setInt("B Focus Depth", 10000);
    zones(3, 8);
    // Boundaries at 7500 and 12500 um: samples 394 and 657, on to 396 and 660.
    EXPECT_EQ(seq.m_zoneCount, 3);
    // Zone ends go up to a multiple of 4 (394 to 396, 657 to 660). The next zone starts at the end
    // without the blend, so the first two run 8 samples into their successors, and the last has no
    // blend.
    EXPECT_EQ(seq.m_zoneSampleCounts, (std::vector<int>{396 + 8, 660 + 8 - 396, 2080 - 660}));
    EXPECT_EQ(seq.m_zoneStartDelays, (std::vector<int>{0, 396, 660}));
    EXPECT_EQ(seq.m_zoneLineDurations[0], sysutil::CalcLineDuration(404, 40000000, 0));
    // The duration counts samples from the surface down to the end of the zone, so the last zone
    // uses 2080 and not its own 1420.
    EXPECT_EQ(seq.m_zoneLineDurations[2], sysutil::CalcLineDuration(2080, 40000000, 0) + 256);
}

TEST_F(FocalZoneTest, BoundaryAtOrBelowTheImageBottomDropsAZone)
{
    setInt("B Focus Depth", 10000);
    const struct {
        int bottom;
        size_t zones;
    } cases[] = {{600, 2}, {528, 1}, {100, 1}};
    // Foci at 7500 and 12500 um meet at 10000 um. A bottom at sample 600 leaves both zones, one at
    // 528 drops the second.
    for (const auto& c : cases) {
        setRect(0, c.bottom, 0, 127);
        zones(2);
        EXPECT_EQ(seq.m_zoneSampleCounts.size(), c.zones) << c.bottom;
        EXPECT_EQ(seq.m_zoneCount, static_cast<int>(c.zones));
    }
    setRect(0, 600, 0, 127);
    zones(2);
    EXPECT_EQ(Value("B Focus Depth Sequenced"), 10000);
}

TEST_F(FocalZoneTest, MotorKeepsTheLinesBetweenStepsLongEnough)
{
    probe.m_motorSteps = 200;
    probe.m_motorMinTimeBetweenPulses = 65000;
    setInt("Motor Status", 1);
    setRect(0, 2077, 0, 7);
    zones(1);
    // Eight lines per step: (65000 + 1000) / 8.
    EXPECT_EQ(seq.m_zoneLineDurations, (std::vector<int>{8250}));
    setInt("Frames Per Volume", 3);
    zones(1);
    EXPECT_EQ(seq.m_zoneLineDurations, (std::vector<int>{2986}));
}

TEST_F(FocalZoneTest, AutomaticFociStopAtTooDeepOrNotDeeper)
{
    setInt("B Focus Count", 0);
    const struct {
        int first, second, depth;
        std::vector<int> foci;
    } cases[] = {
        {0, 0, 40000, {19991}}, // the middle of the image
        {5000, 30000, 25000, {5000}},
        {20000, 15000, 40000, {20000}},
        {5000, 15000, 40000, {5000, 15000}},
    };
    // With no foci set, 2077 * 19.25 / 2 gives 19991. The second focus is dropped when it is
    // deeper than the image (30000 against 25000) or not deeper than the first (15000 after
    // 20000).
    for (const auto& c : cases) {
        setInt("B Auto Focus 1", c.first);
        setInt("B Auto Focus 2", c.second);
        setInt("B Image Depth", c.depth);
        zones(0);
        EXPECT_TRUE(seq.m_autoFocusing);
        EXPECT_EQ(seq.m_focusDepths, c.foci) << c.first << " " << c.second;
    }
    EXPECT_EQ(Value("B Focus Depth Sequenced"), 10000);
}

TEST_F(FocalZoneTest, RefusedWithoutWholeTicksPerSample)
{
    setInt("B Sampling Freq", 999);
    read();
    LogCapture log;
    EXPECT_FALSE(seq.CalcFocusDistances());
    EXPECT_EQ(countLines(log.stop(), L"Could not calc focus distances, focus count 1, sampling frequency 999"), 1);
    // 40000000 / 1000 is a whole 40000 ticks, while 999 leaves a remainder.
    setInt("B Sampling Freq", 1000);
    read();
    EXPECT_TRUE(seq.CalcFocusDistances());
}

TEST_F(FocalZoneTest, WindowsAreResampledFromTheirFile)
{
    // Reading stops at the x, so the 6 never joins window 3. Window 4 has bare line feeds and a
    // single value, which fills whatever length is asked for.
    settings.store("windows.txt", "<2>\r\na\r\nb\r\n11\r\nc\r\n9\r\n"
                                  "<3>\r\na\r\nb\r\n77\r\nc\r\n1 2 3 4 5 x 6\r\n"
                                  "<4>\na\nb\n5\nc\n0.5\n");
    EXPECT_EQ(seq.CalcAptWindow(3, 5), (std::vector<double>{1, 2, 3, 4, 5}));
    EXPECT_EQ(seq.m_windowThreshold, 77);
    // Nine points over five values step by (5 - 1) / (9 - 1) = 0.5, interpolated linearly.
    EXPECT_EQ(seq.CalcAptWindow(3, 9), (std::vector<double>{1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5}));
    EXPECT_EQ(seq.CalcAptWindow(3, 1), (std::vector<double>{1}));
    EXPECT_TRUE(seq.CalcAptWindow(3, 0).empty());
    EXPECT_EQ(seq.CalcAptWindow(4, 3), (std::vector<double>{0.5, 0.5, 0.5}));
    EXPECT_TRUE(seq.CalcAptWindow(0, 5).empty());
    // A value no window in the file has, to show that a missing window leaves the threshold alone.
    seq.m_windowThreshold = 1;
    EXPECT_TRUE(seq.CalcAptWindow(8, 5).empty());
    EXPECT_EQ(seq.m_windowThreshold, 1);
}

TEST_F(FocalZoneTest, MaskLineDisablesItsZeroElements)
{
    // Lines count from 0, yet number 0 means no mask: its all-zero line disables nothing. Elements
    // past the end of a line, and a number past the end of the file, stay enabled.
    settings.store("mask.txt", "0000\r\n1111\r\n1110\r\n");
    const struct {
        int number;
        int disabled;
    } cases[] = {{2, 3}, {1, -1}, {0, -1}, {7, -1}};
    for (const auto& c : cases) {
        seq.m_elementMaskNumber = c.number;
        seq.CalcElementMask();
        for (int e = 0; e < 128; ++e)
            EXPECT_EQ(seq.m_elementMask[static_cast<size_t>(e)], e == c.disabled ? 0 : 1) << c.number << " " << e;
    }
}

} // namespace
