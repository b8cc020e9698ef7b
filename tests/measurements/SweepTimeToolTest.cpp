/*
 * Places two calipers on time-based pictures and checks the distances, times, slopes, velocities
 * and rates the tools publish. The rigs set the scale through variables: mvSV spread over the
 * zone's rows gives the depth of a row, and mvLRP gives the microseconds of a column. Velocities
 * also depend on a static baseline position, which the acceleration fixture sets before it places
 * calipers. After place() caliper 1 is active, so a following move changes that one until a
 * trigger hands over to the next.
 */
#include "ToolRig.h"

#include "DopplerFixtures.h"
#include "platformgui/DrawingProbe.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kHeartRate = 3;
constexpr int kTimeSlope = 5;
constexpr int kAcceleration = 15;
constexpr int kMDistance = 20;
constexpr int kTime = 33;

// Caliper 0 at the first point, caliper 1 at the second.
void place(ToolRig& rig, UPoint first, UPoint second)
{
    rig.click(first.x, first.y);
    rig.move(second.x, second.y);
}

bool drawnInColumn(const DrawingProbe& probe, int column, int fromRow, int toRow)
{
    // The range is half open: fromRow is looked at and toRow is not.
    for (int row = fromRow; row < toRow; ++row) {
        if (probe.drawn(column, row))
            return true;
    }
    return false;
}

TEST(SweepTimeToolTest, MModeDistanceKeepsTheSecondCaliperOnTheFirstsColumn)
{
    // 100000 over 500 rows is 200 µm per row, so the 125 rows between the calipers below make
    // 25000 µm and 175 rows make 35000 µm.
    ToolRig rig(kMDistance, 400, 500);
    rig.variable(mvSV, 100000);
    rig.move(100, 100);
    EXPECT_FALSE(rig.result(L"DST"));
    DrawingProbe guided(400, 500);
    rig.tool().Draw(&guided.dc, false);
    // Rows 300 to 499 lie below both calipers used here, so a mark in this column comes from the
    // guide line. It is drawn while one caliper is placed and is gone with two.
    EXPECT_TRUE(drawnInColumn(guided, 100, 300, 500));

    rig.trigger();
    rig.move(150, 225);
    EXPECT_EQ(rig.calipers(), (std::vector<UPoint>{{100, 100}, {100, 225}}));
    EXPECT_NEAR(*rig.result(L"DST", CValue::UNIT_UM), 25000, 1e-6);
    DrawingProbe unguided(400, 500);
    rig.tool().Draw(&unguided.dc, false);
    EXPECT_FALSE(drawnInColumn(unguided, 100, 300, 500));

    // Caliper 0 itself moves only up and down now.
    rig.trigger();
    rig.move(200, 50);
    EXPECT_EQ(rig.calipers()[0], UPoint(100, 50));
    EXPECT_NEAR(*rig.result(L"DST", CValue::UNIT_UM), 35000, 1e-6);
}

TEST(SweepTimeToolTest, ZonesWithoutHeightPublishNoDepth)
{
    // The depth of a row is the depth range over the number of rows, so a zone of 0 rows has no
    // scale and DST stays absent instead of becoming infinite.
    for (const int type : {kMDistance, kTimeSlope}) {
        ToolRig rig(type, 400, 0);
        rig.variable(mvSV, 100000);
        rig.variable(mvLRP, 2000);
        place(rig, {100, 100}, {150, 200});
        EXPECT_FALSE(rig.result(L"DST")) << type;
    }
}

TEST(SweepTimeToolTest, TimeSlopeIsTheDepthOverTheTime)
{
    ToolRig rig(kTimeSlope, 400, 500);
    rig.variable(mvSV, 100000);
    rig.variable(mvLRP, 2000);
    place(rig, {100, 100}, {150, 200});
    // 100 rows of 200 µm make 20000 µm, and 50 columns of 2 ms make 0.1 s. The slope is 20000 /
    // 0.1 = 200000 µm/s, or 20 cm/s.
    EXPECT_NEAR(*rig.result(L"DST", CValue::UNIT_UM), 20000, 1e-3);
    EXPECT_NEAR(*rig.result(L"TM", CValue::UNIT_S), 0.1, 1e-7);
    // The slope is a formula over the tool's two other results, so its tags must match their names
    // and fix the units they are read in.
    EXPECT_EQ(rig.variant(L"Slope")->getCalculation()->getCalculation(), L"[T.DST{\u00B5m}] / [T.TM{s}]");
    EXPECT_NEAR(*rig.result(L"Slope", CValue::UNIT_UM_S), 200000, 1e-1);
    EXPECT_NEAR(*rig.result(L"Slope", CValue::UNIT_CM_S), 20, 1e-5);
}

class AccelerationTest : public ::testing::Test {
protected:
    // The baseline on row 100 at 0.01 m/s per row, 1 ms per column.
    AccelerationTest()
    {
        CDopplerScaling::SetBaselineStartPos(100);
        rig.variable(mvLRP, 1000);
    }
    // Needs the result to be present, as it dereferences it unchecked. Where absence is expected,
    // the tests ask the rig itself.
    double result(const wchar_t* name, CValue::UnitType unit) const { return *rig.result(name, unit); }

    // Declared before the rig, so it is set up first and destroyed last.
    DopplerScalingScope scaling;
    ToolRig rig{kAcceleration};
};

TEST_F(AccelerationTest, DescentTowardTheBaselineGivesDecelerationTimeHalfTimeAndValveArea)
{
    place(rig, {10, 20}, {30, 60});
    // 20 columns take 0.02 s. Rows 20 and 60 lie 80 and 40 rows from the baseline, giving 0.8 and
    // 0.4 m/s, and the loss of 0.4 m/s in 0.02 s is 20 m/s².
    EXPECT_NEAR(result(L"TM", CValue::UNIT_S), 0.02, 1e-7);
    EXPECT_NEAR(result(L"V1", CValue::UNIT_M_S), 0.8, 1e-6);
    EXPECT_NEAR(result(L"V2", CValue::UNIT_M_S), 0.4, 1e-6);
    EXPECT_NEAR(result(L"DEC", CValue::UNIT_M_S2), 20, 1e-4);
    EXPECT_FALSE(rig.result(L"ACC"));
    EXPECT_NEAR(result(L"PeakV", CValue::UNIT_M_S), 0.8, 1e-6);
    // The gradient is 4 × 0.8² = 2.56. The line falls 2 rows per column and reaches the baseline
    // after 40 columns, so DT is 0.04 s, PHT is 0.29 × 40 = 11.6 ms, and the area is 220 / 11.6.
    EXPECT_NEAR(result(L"PGr", CValue::UNIT_MMHG), 2.56, 1e-5);
    EXPECT_NEAR(result(L"DT", CValue::UNIT_S), 0.04, 1e-7);
    EXPECT_NEAR(result(L"PHT", CValue::UNIT_MS), 11.6, 1e-5);
    EXPECT_NEAR(result(L"MVA", CValue::UNIT_CM2), 220 / 11.6, 1e-4);

    // The same line with caliper 1 on the left: measured from caliper 1 to
    // where the line meets the baseline row, (100 - 20) / 2 columns.
    ToolRig mirrored(kAcceleration);
    mirrored.variable(mvLRP, 1000);
    place(mirrored, {30, 60}, {10, 20});
    EXPECT_NEAR(*mirrored.result(L"DT", CValue::UNIT_S), 0.04, 1e-7);
    // Caliper order picks the name: 0.4 m/s at caliper 0 and 0.8 at caliper 1 publish ACC, though
    // the line on the picture is the same.
    EXPECT_NEAR(*mirrored.result(L"ACC", CValue::UNIT_M_S2), 20, 1e-4);
}

TEST_F(AccelerationTest, SameColumnGivesZeroAccelerationAndRisingLinesNoHalfTime)
{
    place(rig, {10, 20}, {30, 60});
    ASSERT_TRUE(rig.result(L"DEC"));
    // A time of 0 would divide by zero, so ACC is published as 0. The DEC of the earlier position
    // has to be withdrawn, not left standing beside it.
    rig.move(10, 60);
    EXPECT_EQ(result(L"TM", CValue::UNIT_S), 0);
    EXPECT_EQ(result(L"ACC", CValue::UNIT_M_S2), 0);
    EXPECT_FALSE(rig.result(L"DEC"));
    for (const wchar_t* name : {L"DT", L"PHT", L"MVA"})
        EXPECT_EQ(result(name, CValue::UNIT_NONE), 0) << name;

    // Caliper 1 right of and above caliper 0: a rise.
    rig.move(30, 10);
    EXPECT_NEAR(result(L"ACC", CValue::UNIT_M_S2), 10 * 0.01 / 0.02, 1e-4);
    EXPECT_EQ(result(L"MVA", CValue::UNIT_NONE), 0);
}

TEST_F(AccelerationTest, CaliperOnTheBaselineRowGivesNoValveAreaInsteadOfAnInfiniteOne)
{
    // Caliper 0 has velocity 0 and the line leads away from the baseline, so DT and PHT are 0.
    // Dividing 220 by that PHT would be infinite.
    place(rig, {10, 100}, {30, 140});
    EXPECT_EQ(result(L"DT", CValue::UNIT_S), 0);
    EXPECT_EQ(result(L"PHT", CValue::UNIT_MS), 0);
    const double area = result(L"MVA", CValue::UNIT_NONE);
    EXPECT_TRUE(std::isfinite(area));
    EXPECT_EQ(area, 0);
}

TEST_F(AccelerationTest, InvertFlipsBothVelocitiesOnlyAndApplicationSevenThePeaksSign)
{
    rig.variable(mvInvert, 1);
    place(rig, {10, 20}, {30, 60});
    EXPECT_NEAR(result(L"V1", CValue::UNIT_M_S), -0.8, 1e-6);
    EXPECT_NEAR(result(L"V2", CValue::UNIT_M_S), -0.4, 1e-6);
    EXPECT_NEAR(result(L"PeakV", CValue::UNIT_M_S), 0.8, 1e-6);
    EXPECT_NEAR(result(L"PGr", CValue::UNIT_MMHG), 2.56, 1e-5);
    EXPECT_NEAR(result(L"DEC", CValue::UNIT_M_S2), 20, 1e-4);

    rig.variable(mvInvert, 0);
    rig.move(30, 160);
    rig.trigger();
    rig.move(10, 150);
    // Caliper 0 is now at -0.5 m/s and caliper 1 at -0.6. The peak is -0.5, the higher signed
    // value, not the larger speed.
    EXPECT_NEAR(result(L"PeakV", CValue::UNIT_M_S), -0.5, 1e-6);
    ApplicationCollection cardiac(rig.scratch, 7);
    // Repeats the same position to make the tool calculate again under the new application.
    rig.move(10, 150);
    EXPECT_NEAR(result(L"PeakV", CValue::UNIT_M_S), 0.5, 1e-6);
    EXPECT_NEAR(result(L"V1", CValue::UNIT_M_S), -0.5, 1e-6);
}

TEST(SweepTimeToolTest, HeartRateOverTheConfiguredBeatsAndTheIntervalItself)
{
    struct Case {
        int beats;
        double rate;
    };
    // 250 columns of 4 ms are one second, so the rate is 60 times the beats. A setting of 0 counts
    // as one beat.
    for (const Case& c : {Case{1, 60}, Case{2, 120}, Case{0, 60}}) {
        ToolRig rig(kHeartRate);
        sysutil::WriteProfileInt(L"Settings\\Measurements", L"HRBeats", c.beats);
        rig.build();
        rig.variable(mvLRP, 4000);
        // Placed from right to left, yet the rate is positive. The rows are dropped: both calipers
        // end on row 0.
        place(rig, {350, 80}, {100, 30});
        EXPECT_EQ(rig.calipers(), (std::vector<UPoint>{{350, 0}, {100, 0}}));
        EXPECT_NEAR(*rig.result(L"HR", CValue::UNIT_BPM), c.rate, 1e-4) << c.beats;
        rig.move(350, 10);
        EXPECT_EQ(*rig.result(L"HR", CValue::UNIT_BPM), 0) << c.beats;
    }
    ToolRig time(kTime);
    time.variable(mvLRP, 4000);
    place(time, {100, 80}, {350, 30});
    EXPECT_NEAR(*time.result(L"TM", CValue::UNIT_S), 1.0, 1e-7);
    time.move(100, 10);
    EXPECT_EQ(*time.result(L"TM", CValue::UNIT_S), 0);
}

} // namespace
