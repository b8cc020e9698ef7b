/*
 * Drives the two-diameter caliper tools through ToolRig with pointer moves and triggers, then
 * checks caliper positions, the active index and the published results. Calipers 0 and 1 span the
 * first diameter and 2 and 3 the second, so the order of the points decides what is measured.
 * Lengths are read in micrometres; on B images a pixel counts 100 µm, so 40 px give 4000. The
 * M-mode cases take their vertical scale from the mvSV variable instead, and the cross ellipse
 * turns its two diameters into axes, area and circumference.
 */
#include "ToolRig.h"

#include "Measurements/CCalculation.h"
#include "platformgui/DrawingProbe.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr int kBDiamReduction = 9;
constexpr int kMDiamReduction = 29;
constexpr int kCrossEllipse = 32;

// Places the calipers at the points in turn: a move to each, a trigger
// between them, so the last one is left active.
void place(ToolRig& rig, const std::vector<UPoint>& points)
{
    // Needs at least one point. If a caliper is already active, this move drags it, so a caller
    // that continues a measurement repeats the active position as its first point.
    rig.move(points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i) {
        rig.trigger();
        rig.move(points[i].x, points[i].y);
    }
}

std::set<EDisplayType> displaysOf(const CMeasurement& tool)
{
    std::set<EDisplayType> displays;
    tool.GetDisplays(displays);
    return displays;
}

// One order of drawing the same two diameters. The name becomes the suffix of the generated test
// name, so it may hold only characters that GoogleTest accepts there.
struct PairOrder {
    const char* name;
    std::vector<UPoint> calipers;
};

class DiameterReductionOrderTest : public ::testing::TestWithParam<PairOrder> {};

// Runs with the 40 px pair first and with the 30 px pair first. Both must give the same results,
// so the labels follow the lengths and not the order of placement.
TEST_P(DiameterReductionOrderTest, LargerDiameterIsOutAndTheReductionAFormulaOverBoth)
{
    ToolRig rig(kBDiamReduction, 400, 400, L"DR");
    place(rig, GetParam().calipers);
    EXPECT_TRUE(rig.tool().IsComplete());
    EXPECT_DOUBLE_EQ(*rig.result(L"Out"), 4000.0);
    EXPECT_DOUBLE_EQ(*rig.result(L"In"), 3000.0);
    const CValueVariant* reduction = rig.variant(L"D-Red");
    ASSERT_NE(reduction, nullptr);
    ASSERT_TRUE(reduction->isCalc());
    // The formula takes min and max of both diameters, so it holds whichever pair is larger. The
    // names carry the prefix DR that the rig was built with.
    EXPECT_EQ(reduction->getCalculation()->getCalculation(),
              L"(1.0 - (min([DR.In], [DR.Out]) / max([DR.In], [DR.Out]))) * 100.0");
    // (1 - 3000 / 4000) * 100 = 25, a percentage, hence read without a unit.
    EXPECT_NEAR(*rig.result(L"D-Red", CValue::UNIT_NONE), 25.0, 1e-9);

    // What the tool writes as its test case replays to the same results.
    rig.finish();
    ToolRig replay(kBDiamReduction, 400, 400, L"DR2");
    rig.replayInto(replay);
    EXPECT_DOUBLE_EQ(*replay.result(L"Out"), 4000.0);
    EXPECT_DOUBLE_EQ(*replay.result(L"In"), 3000.0);
    EXPECT_NEAR(*replay.result(L"D-Red", CValue::UNIT_NONE), 25.0, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Pairs, DiameterReductionOrderTest,
                         ::testing::Values(PairOrder{"OuterFirst", {{50, 50}, {90, 50}, {50, 100}, {50, 130}}},
                                           PairOrder{"InnerFirst", {{50, 100}, {50, 130}, {50, 50}, {90, 50}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DiameterReductionTest, CalipersArePlacedInTurnThenCycled)
{
    ToolRig rig(kBDiamReduction);
    EXPECT_FALSE(rig.goBack());
    rig.move(50, 50);
    EXPECT_EQ(rig.calipers().size(), 1u);
    EXPECT_EQ(rig.active(), 0);
    EXPECT_FALSE(rig.result(L"Out"));

    rig.trigger();
    rig.move(90, 50); // two calipers: only the first diameter, as "Out"
    EXPECT_EQ(rig.active(), 1);
    EXPECT_DOUBLE_EQ(*rig.result(L"Out"), 4000.0);
    EXPECT_FALSE(rig.result(L"In"));
    EXPECT_FALSE(rig.tool().IsComplete());

    // Caliper 1 is still active at (90, 50), so the first point leaves it there and the two
    // triggers that follow add calipers 2 and 3.
    place(rig, {{90, 50}, {50, 100}, {50, 130}});
    EXPECT_EQ(rig.active(), 3);
    // With four calipers in place a trigger adds none: it hands the pointer on from 3 to 0 and
    // round again, and the count stays at four.
    for (const int next : {0, 1, 2, 3, 0}) {
        rig.trigger();
        EXPECT_EQ(rig.active(), next);
    }
    EXPECT_EQ(rig.calipers().size(), 4u);

    rig.finish();
    EXPECT_EQ(rig.active(), -1);
    EXPECT_FALSE(rig.goBack());
    // With no caliper active, this move sets the position from which the next trigger searches:
    // (52, 128) lies closest to caliper 3 at (50, 130).
    rig.move(52, 128);
    rig.trigger(); // the nearest caliper
    EXPECT_EQ(rig.active(), 3);
}

TEST(DiameterReductionTest, ZeroDiameterWithdrawsTheReduction)
{
    ToolRig rig(kBDiamReduction);
    place(rig, {{50, 50}, {90, 50}, {50, 100}, {50, 130}});
    ASSERT_TRUE(rig.result(L"D-Red"));
    // The formula would still yield a number here, (1 - 0 / 4000) * 100 = 100, yet the tool must
    // withdraw the result while both diameters stay published.
    rig.move(50, 100); // caliper 3 onto caliper 2
    EXPECT_DOUBLE_EQ(*rig.result(L"In"), 0.0);
    EXPECT_DOUBLE_EQ(*rig.result(L"Out"), 4000.0);
    EXPECT_FALSE(rig.result(L"D-Red"));
}

TEST(DiameterReductionTest, GoBackRemovesTheLastCaliperWhicheverIsActive)
{
    ToolRig rig(kBDiamReduction);
    place(rig, {{50, 50}, {90, 50}, {50, 100}, {50, 130}});
    // Wraps the active index from 3 to 0, so that the undo below can show that it takes the last
    // caliper and not the active one.
    rig.trigger();
    ASSERT_EQ(rig.active(), 0);
    EXPECT_TRUE(rig.goBack());
    EXPECT_EQ(rig.calipers(), (std::vector<UPoint>{{50, 50}, {90, 50}, {50, 100}}));
    EXPECT_EQ(rig.active(), 2);
    // Only the first diameter is left: nothing of the second stays on show.
    EXPECT_DOUBLE_EQ(*rig.result(L"Out"), 4000.0);
    EXPECT_FALSE(rig.result(L"In"));
    EXPECT_FALSE(rig.result(L"D-Red"));

    // From three calipers down to one. The first caliper cannot be undone, so the last call
    // returns false.
    EXPECT_TRUE(rig.goBack());
    EXPECT_TRUE(rig.goBack());
    EXPECT_EQ(rig.calipers().size(), 1u);
    EXPECT_FALSE(rig.result(L"Out"));
    EXPECT_FALSE(rig.goBack());
}

TEST(DiameterReductionTest, DisplaysAndKind)
{
    ToolRig b(kBDiamReduction);
    ToolRig m(kMDiamReduction);
    ToolRig ellipse(kCrossEllipse);
    const std::set<EDisplayType> images{EDisplayType(0), EDisplayType(2), EDisplayType(4), EDisplayType(5),
                                        EDisplayType(6), EDisplayType(7), EDisplayType(9)};
    EXPECT_EQ(displaysOf(b.tool()), images);
    EXPECT_EQ(displaysOf(ellipse.tool()), images);
    EXPECT_EQ(displaysOf(m.tool()), std::set<EDisplayType>{EDisplayType(1)});
    EXPECT_TRUE(b.tool().Is2DMmt());
    EXPECT_FALSE(m.tool().Is2DMmt());
}

TEST(DiameterReductionTest, EachPairIsJoinedByItsOwnDottedLine)
{
    // Dots every millimetre (10 px) on B images, every 20 px on M-mode.
    for (const auto& [type, dotAt50] : {std::pair{kBDiamReduction, true}, {kMDiamReduction, false}}) {
        ToolRig rig(type, 200, 200);
        // The setting is written before the rig builds its tool again, and the variable and
        // calipers are set after that.
        sysutil::WriteProfileInt(L"Settings\\Measurements", L"DrawLines", 1);
        rig.build();
        // 20000 µm over 200 rows make 100 µm per row, so the M-mode image has the same vertical
        // scale as the B image.
        rig.variable(mvSV, 20000);
        place(rig, {{100, 20}, {100, 180}, {150, 20}, {150, 100}});
        DrawingProbe probe(200, 200, RGB(0, 0, 0));
        rig.tool().Draw(&probe.dc, false);
        EXPECT_TRUE(probe.drawn(100, 60)) << type;
        // Dots start at row 20: steps of 10 px reach both 50 and 60, steps of 20 px reach 40 and
        // 60 but skip 50.
        EXPECT_EQ(probe.drawn(100, 50), dotAt50) << type;
        EXPECT_TRUE(probe.drawn(150, 60)) << type;
        EXPECT_FALSE(probe.drawn(125, 100)) << type; // no line from caliper 1 to caliper 2

        // A background of (9, 9, 9) keeps black erasing strokes distinguishable from untouched
        // pixels.
        DrawingProbe erased(200, 200, RGB(9, 9, 9));
        rig.tool().Draw(&erased.dc, true);
        EXPECT_TRUE(erased.drawn(100, 60)) << type;
        EXPECT_EQ(erased.count(0xFFFF00), 0) << type;
    }
}

class MDiameterReductionTest : public ::testing::Test {
protected:
    // 40000 µm / 400 rows; the rig member is already built when this body runs.
    MDiameterReductionTest() { rig.variable(mvSV, 40000); } // 100 µm per row in 400 rows

    ToolRig rig{kMDiamReduction, 300, 400};
};

TEST_F(MDiameterReductionTest, EachPairKeepsItsFirstCalipersColumn)
{
    rig.move(100, 50);
    rig.trigger();
    rig.move(170, 90); // caliper 1 keeps x = 100
    EXPECT_EQ(rig.calipers()[1], UPoint(100, 90));
    EXPECT_DOUBLE_EQ(*rig.result(L"Out"), 4000.0);

    rig.trigger();
    rig.move(200, 120); // the third caliper moves freely
    EXPECT_EQ(rig.calipers()[2], UPoint(200, 120));
    rig.trigger();
    rig.move(20, 150); // the fourth keeps the third's column
    EXPECT_EQ(rig.calipers()[3], UPoint(200, 150));
    EXPECT_DOUBLE_EQ(*rig.result(L"In"), 3000.0);
    EXPECT_NEAR(*rig.result(L"D-Red", CValue::UNIT_NONE), 25.0, 1e-9);

    rig.trigger(); // caliper 0 too stays on its pair's column
    ASSERT_EQ(rig.active(), 0);
    // Caliper 0 takes the row but keeps column 100. Its partner is at row 90, so 80 rows * 100 µm
    // = 8000.
    rig.move(250, 10);
    EXPECT_EQ(rig.calipers()[0], UPoint(100, 10));
    EXPECT_DOUBLE_EQ(*rig.result(L"Out"), 8000.0);
}

TEST_F(MDiameterReductionTest, DepthScaleIsTheDepthOverTheClientHeight)
{
    // Replaces the fixture's depth: 30000 / 400 = 75 µm per row, and 40 rows give 3000.
    rig.variable(mvSV, 30000); // 75 µm per row
    place(rig, {{100, 50}, {100, 90}});
    EXPECT_DOUBLE_EQ(*rig.result(L"Out"), 3000.0);
}

TEST(MDiameterReductionZeroHeightTest, NothingIsPublishedWithoutAClientHeight)
{
    // The scale divides the depth by the client height, so a height of zero leaves no valid scale
    // even with four calipers placed.
    ToolRig rig(kMDiamReduction, 300, 0);
    rig.variable(mvSV, 40000);
    place(rig, {{100, 50}, {100, 90}, {200, 120}, {200, 150}});
    EXPECT_TRUE(rig.tool().GetSubMeasurements().empty());
}

TEST(CrossEllipseTest, DiametersBecomeTheAxesAreaAndCircumference)
{
    ToolRig rig(kCrossEllipse, 600, 600);
    place(rig, {{100, 100}, {300, 100}}); // 20 mm
    EXPECT_DOUBLE_EQ(*rig.result(L"LA"), 20000.0);
    for (const wchar_t* absent : {L"SA", L"AR", L"CIR"})
        EXPECT_FALSE(rig.result(absent)) << absent;

    // Repeats caliper 1's position, then draws the vertical diameter of 100 px. The longer one
    // keeps the name LA.
    place(rig, {{300, 100}, {200, 50}, {200, 150}}); // 10 mm across
    EXPECT_DOUBLE_EQ(*rig.result(L"SA"), 10000.0);
    EXPECT_DOUBLE_EQ(*rig.result(L"LA"), 20000.0);
    // Half axes 10000 and 5000 µm. The factor is pi in single precision widened to double; M_PI
    // would differ by more than EXPECT_DOUBLE_EQ tolerates.
    EXPECT_DOUBLE_EQ(*rig.result(L"AR", CValue::UNIT_UM2), 3.1415927410125732 * 10000.0 * 5000.0);
    EXPECT_NEAR(*rig.result(L"CIR"), 48442.10, 0.005);

    rig.move(200, 50); // a zero diameter leaves only the axes
    EXPECT_DOUBLE_EQ(*rig.result(L"SA"), 0.0);
    EXPECT_FALSE(rig.result(L"AR"));
    EXPECT_FALSE(rig.result(L"CIR"));
}

} // namespace
