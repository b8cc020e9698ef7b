/*
 * Checks the arithmetic behind the automatic gain, from single conversions up to the curve it
 * produces. Free functions are tested with plain values first. The fixture's gain object is then
 * given its members directly, so that region layout, brightness targets and the final curve can
 * each be computed without a full run. Region boxes are in percent of the image, and a region
 * measures its brightness before that value decides whether the gain has to change.
 */
#include "AutoGainFixture.h"

#include "Strategy/AutoGainFunctions.h"

#include <cmath>

using namespace strategy_test;

namespace {

TEST(AutoGainConversions, GainPercentIsHeldToTheRange)
{
    // The cases fit 50 + gain / 60 + offset, held to 0 to 100. A gain of 1500 with offset -10
    // gives 50 + 25 - 10 = 65, and 3000 with offset 10 would give 110 but stops at 100.
    struct Case {
        int gain, offset, percent;
    } cases[] = {{0, 0, 50}, {-3000, 0, 0}, {-5000, 0, 0}, {3000, 10, 100}, {1500, -10, 65}, {9000, 0, 100}};
    for (const Case& c : cases)
        EXPECT_EQ(GainToPercent(c.gain, c.offset), c.percent) << c.gain << ", " << c.offset;
}

TEST(AutoGainConversions, BrightnessToInputLevelUndoesTheLogCompression)
{
    // Full brightness stands for 10 + 10 = 20 dB, and 10^(20/20) is 10. A brightness of 1 or less
    // gives level 1 instead of following the curve down to the reject.
    EXPECT_DOUBLE_EQ(BrightnessToInputLevel(255, 255, 10, 10), 10.0);
    EXPECT_DOUBLE_EQ(BrightnessToInputLevel(1, 255, 10, 10), 1.0);
    EXPECT_DOUBLE_EQ(BrightnessToInputLevel(0.5, 255, 10, 10), 1.0);
    // Halfway up the compressed range: halfway in dB above the reject.
    EXPECT_NEAR(BrightnessToInputLevel(127.5, 255, 10, 10), std::pow(10.0, 15.0 / 20.0), 1e-9);
    // No range above the reject: every level is 1.
    EXPECT_DOUBLE_EQ(BrightnessToInputLevel(200, 255, 10, -10), 1.0);
    // The compressed range is limited to what 15 bits hold.
    EXPECT_NEAR(BrightnessToInputLevel(255, 255, 0, 120), 32766.0, 1e-6);
}

TEST(AutoGainConversions, CurveSampleCountFollowsTheImageRectangle)
{
    // The expected counts equal the rectangle's height less the second argument plus one, and at
    // least 1: 512 - 2 + 1 = 511, while 3 - 9 + 1 is negative and becomes 1.
    EXPECT_EQ(GetCurveSampleCount(URect(0, 0, 127, 512), 2), 511);
    EXPECT_EQ(GetCurveSampleCount(URect(0, 12, 127, 12), 1), 1);
    EXPECT_EQ(GetCurveSampleCount(URect(0, 0, 127, 3), 9), 1);
    EXPECT_EQ(GetCurveSampleCount(URect(0, 10, 127, 110), 1), 100);
}

TEST(AutoGainConversions, CurvesAreFittedToTheSampleCount)
{
    // The curve is changed in place and the result tells whether its length had to change. A short
    // curve repeats its last value, a long one loses its tail and an empty one is filled with
    // zeros.
    struct Case {
        std::vector<int> curve;
        int n;
        std::vector<int> fitted;
        bool changed;
    } cases[] = {
        {{}, 3, {0, 0, 0}, true},
        {{4, 5, 6}, 3, {4, 5, 6}, false},
        {{4, 5}, 4, {4, 5, 5, 5}, true},
        {{4, 5, 6}, 2, {4, 5}, true},
    };
    for (Case& c : cases) {
        EXPECT_EQ(FitCurveSize(c.curve, c.n), c.changed) << c.n;
        EXPECT_EQ(c.curve, c.fitted) << c.n;
    }
}

using AutoGainRegions = AutoGainTest;

TEST_F(AutoGainRegions, WidthComesFromTheSectorAndTheRegionOfInterest)
{
    // In these cases the width is the smaller of the two percentages, centred on 50: a region of
    // interest of 60 runs from 20 to 80. Two zeros leave an empty box at the middle, not an
    // inverted one.
    struct Case {
        int sector, roi, left, right;
    } cases[] = {{100, 60, 20, 80}, {50, 100, 25, 75}, {100, 100, 0, 100}, {0, 0, 50, 50}};
    for (const Case& c : cases) {
        gain().m_topRect = URect(0, 10, 0, 0);
        gain().setupRegion(UCurve(40, 40, 40, 50), c.sector, c.roi);
        for (const imgRegion& region : gain().m_regions) {
            EXPECT_EQ(region.m_rect.left, c.left) << c.sector << " " << c.roi;
            EXPECT_EQ(region.m_rect.right, c.right) << c.sector << " " << c.roi;
            EXPECT_EQ(region.m_midX, (c.left + c.right) / 2);
        }
    }
}

TEST_F(AutoGainRegions, DepthBoundariesComeFromTheTopAndTheTargetCurve)
{
    // Region 1 ends 20 above the curve's last value, and region 3 starts 40 below that end. With
    // 25 and a top of 10, region 1 ends at 20 and region 3 starts at 60, not at 25 + 20 = 45. Each
    // region starts one past the end of the one before, so they share no row.
    struct Case {
        int top, c3;
        URect r1, r2, r3;
    } cases[] = {
        // c3 - 20 = 5 is not below the top: region 1 is 10 deep.
        {10, 25, URect(0, 10, 100, 20), URect(0, 21, 100, 59), URect(0, 60, 100, 100)},
        // Region 3 would start at 100: it keeps the last 10 %.
        {10, 80, URect(0, 10, 100, 60), URect(0, 61, 100, 90), URect(0, 91, 100, 100)},
        {0, 40, URect(0, 0, 100, 20), URect(0, 21, 100, 59), URect(0, 60, 100, 100)},
    };
    for (const Case& c : cases) {
        gain().m_topRect = URect(0, c.top, 0, 0);
        gain().setupRegion(UCurve(40, 40, 40, c.c3), 100, 100);
        EXPECT_EQ(gain().m_regions[0].m_rect, c.r1) << c.c3;
        EXPECT_EQ(gain().m_regions[1].m_rect, c.r2) << c.c3;
        EXPECT_EQ(gain().m_regions[2].m_rect, c.r3) << c.c3;
        EXPECT_EQ(gain().m_regions[1].m_midY, (c.r2.top + c.r2.bottom) / 2);
    }
}

TEST_F(AutoGainRegions, TargetsArePercentOfThePivotAndNeverBelowOne)
{
    // The first three values are the regions' target percentages; 0 and -5 both come out as 1. The
    // settings have to be in place before the pass that reads them.
    folders.Set("Target Brightness Curve", UCurve(0, -5, 50, 40));
    folders.Set("Brightness Scale (Debug)", 80);
    pass(1);
    // 50 % of 255 at a scale of 80 %: 102.
    EXPECT_EQ(gain().m_regionTargets, (std::array<int, 3>{1, 1, 102}));
}

TEST(AutoGainRegion, AsksForANewCurveOnlyWhenItsBrightnessMoved)
{
    // A move of exactly 4 in either direction is still tolerated, and 4.5 is not. A nonzero
    // saturation asks for a new curve even when the brightness has stayed the same.
    struct Case {
        double previous, now;
        int saturation;
        bool update;
    } cases[] = {
        {40, 44, 0, false}, {40, 36, 0, false},  {40, 44.5, 0, true},
        {-1, 40, 0, true},  {40, 40, 255, true}, {40, 40, -1, true},
    };
    for (const Case& c : cases) {
        imgRegion region;
        region.m_prevAveBrightness = c.previous;
        region.m_aveBrightness = c.now;
        region.m_saturation = c.saturation;
        region.m_targetBrightness = 100;
        EXPECT_EQ(region.needsUpdate(), c.update) << c.previous << " " << c.now << " " << c.saturation;
        region.calBrightnessChange(60, 0);
        if (!c.update) {
            EXPECT_EQ(region.m_adjustDB, 0);
            EXPECT_EQ(region.m_adjustPercent, 0);
        } else {
            // Darker than the target: more gain, spread over 60 dB.
            EXPECT_GT(region.m_adjustDB, 0);
            EXPECT_DOUBLE_EQ(region.m_adjustPercent, region.m_adjustDB * 100 / 60);
        }
    }
}

TEST(AutoGainRegion, MeasuresItsBoxAndKeepsItsValuesWithoutPixels)
{
    FrameSource source;
    // Bright above sample 100, dark below.
    source.fill([](int y) { return y < 100 ? 200 : 30; });
    int frame = 0;
    const CDisplayData record = source.GetData(udtBPre, frame);

    imgRegion region;
    // The box runs from 40 to 60 percent of the depth and so lies half on each side of the edge:
    // (200 + 30) / 2 = 115.
    region.SetRect(URect(25, 40, 75, 60));
    region.Measure(record.image, record.width, record.height);
    EXPECT_DOUBLE_EQ(region.m_aveBrightness, 115);
    EXPECT_EQ(region.m_maxBrightness, 200);
    EXPECT_EQ(region.m_minBrightness, 30);

    region.SetRect(URect(25, 0, 75, 40));
    region.Measure(record.image, record.width, record.height);
    EXPECT_EQ(region.m_saturation, imgRegion::kSaturated);
    region.SetRect(URect(25, 60, 75, 100));
    // The record is not fetched again, so its image must show the refilled source. The mean of 10
    // at the end of the test relies on this too.
    source.fill([](int) { return 10; });
    region.Measure(record.image, record.width, record.height);
    EXPECT_EQ(region.m_saturation, imgRegion::kTooDark);

    // A box above its top, or past the frame's edge: nothing outside is read.
    for (const URect& empty : {URect(25, 60, 75, 40), URect(25, 40, 25, 60), URect(120, 0, 200, 100)}) {
        // Both values are set beforehand to tell the two outcomes apart: without pixels the old
        // average stays, while the saturation is cleared.
        region.m_aveBrightness = 33;
        region.m_saturation = 255;
        region.SetRect(empty);
        region.Measure(record.image, record.width, record.height);
        EXPECT_EQ(region.m_aveBrightness, 33);
        EXPECT_EQ(region.m_saturation, 0);
    }
    // A box that only partly leaves the frame is cut to it and measured, unlike the empty ones
    // above.
    region.SetRect(URect(-50, -20, 150, 300));
    region.Measure(record.image, record.width, record.height);
    EXPECT_DOUBLE_EQ(region.m_aveBrightness, 10);
}

TEST_F(AutoGainRegions, OperatorGainAtAnEndOfTheRangeLeavesTheWholeGainToTheCurve)
{
    // Between the ends the operator's percentage is subtracted: 80 - 50 = 30. At an end it is not,
    // and the limits differ: at the top -130 passes unchanged, while at the bottom -150 is held to
    // -100.
    struct Case {
        int gainPercent, overall, curve;
    } cases[] = {
        {100, 150, 100}, {100, 40, 40},   {120, -130, -130}, // at or over the top: at most 100
        {0, 150, 100},   {0, -150, -100}, {-20, 30, 30}, // at or under the bottom: held to ±100
        {50, 80, 30},    {50, 20, -30}, // between: the difference
    };
    // A height of 4 with a factor of 1 gives 4 curve samples, the length of the vector passed in
    // below.
    gain().m_bImageRect = URect(0, 0, 10, 4);
    gain().m_iqFactor = 1;
    gain().m_userTGC = UGainCurve(127);
    gain().m_userTGCSensitivity = 0;
    for (const Case& c : cases) {
        gain().m_gainPercent = c.gainPercent;
        // Starts from a curve of the wrong length and value, so a result that was not fully
        // rewritten would show.
        gain().m_autoGainCurve = {9};
        gain().calNewInternalTGC(std::vector<int>(4, c.overall));
        EXPECT_EQ(gain().m_autoGainCurve, std::vector<int>(4, c.curve)) << c.gainPercent << " " << c.overall;
    }
}

} // namespace
