#include "ToolRig.h"

#include "Measurements/CAreaReductionTraceTrace.h"

#include <gtest/gtest.h>

namespace {

constexpr int kTraces = 25;

// The pointer round a square, every 5 px.
void Square(ToolRig& rig, int left, int top, int side)
{
    for (int i = 0; i <= side; i += 5)
        rig.move(left + i, top);
    for (int i = 0; i <= side; i += 5)
        rig.move(left + side, top + i);
    for (int i = 0; i <= side; i += 5)
        rig.move(left + side - i, top + side);
    for (int i = 0; i <= side; i += 5)
        rig.move(left, top + side - i);
}

TEST(TracedAreaReductionToolTest, DirectPlacementTracesBothContours)
{
    ToolRig rig(kTraces);
    rig.direct(true);
    auto& tool = rig.as<CAreaReductionTraceTrace>();
    rig.click(100, 100);
    Square(rig, 100, 100, 100);
    EXPECT_FALSE(rig.result(L"AR2"));
    rig.trigger();
    ASSERT_EQ(rig.calipers().size(), 3u);
    EXPECT_EQ(rig.calipers()[2], UPoint(150, 150)); // the centre of contour 1
    // The first movement adds caliper 3 and contour 2's first point there.
    rig.move(120, 120);
    ASSERT_EQ(rig.calipers().size(), 4u);
    EXPECT_EQ(rig.calipers()[3], UPoint(120, 120));
    EXPECT_EQ(tool.GetTrace(1).front(), UPoint(120, 120));
    Square(rig, 120, 120, 60);
    rig.trigger();
    EXPECT_TRUE(tool.IsComplete());
    EXPECT_NEAR(rig.result(L"A-Red", CValue::UNIT_PERCENT).value_or(-1), 64.0, 2.0);
}

TEST(TracedAreaReductionToolTest, CentreIsTheBoxOfThePointsWhereverTheyLie)
{
    struct Case {
        std::vector<UPoint> points;
        UPoint centre;
    };
    for (const Case& c : std::vector<Case>{
             {{}, {1003, 1003}},
             {{{0, 0}, {11, 5}}, {6, 3}},
             {{{2100, 2200}, {2300, 2500}, {2200, 2400}}, {2200, 2350}}, // wholly beyond 2007
         }) {
        const CAreaReductionTraceTrace::Trace trace(c.points.begin(), c.points.end());
        EXPECT_EQ(CAreaReductionTraceTrace::GetTraceCentre(trace), c.centre);
    }
    // Caliper 2 of an empty contour 1.
    ToolRig rig(kTraces);
    rig.click(100, 100);
    rig.trigger();
    ASSERT_TRUE(rig.as<CAreaReductionTraceTrace>().GetTrace(0).empty());
    ASSERT_EQ(rig.calipers().size(), 3u);
    EXPECT_EQ(rig.calipers()[2], UPoint(1003, 1003));
}

TEST(TracedAreaReductionToolTest, SpacingFollowsThePixelSizeAndUndoKeepsOnePoint)
{
    struct Case {
        int microns;
        int tooNear; // px
        int farEnough;
    };
    for (const Case& c : std::vector<Case>{{100, 9, 10}, {200, 7, 8}}) {
        ToolRig rig(kTraces);
        rig.pixels(c.microns, c.microns);
        auto& tool = rig.as<CAreaReductionTraceTrace>();
        rig.click(100, 100);
        rig.move(100, 100);
        rig.move(100 + c.tooNear, 100);
        EXPECT_EQ(tool.GetTrace(0).size(), 1u) << c.microns;
        rig.move(100 + c.farEnough, 100);
        ASSERT_EQ(tool.GetTrace(0).size(), 2u) << c.microns;
        ASSERT_TRUE(rig.goBack());
        EXPECT_EQ(tool.GetTrace(0).size(), 1u);
        EXPECT_EQ(rig.calipers()[1], UPoint(100, 100));
        EXPECT_FALSE(rig.goBack());
    }
}

} // namespace
