#include "ToolRig.h"

#include "Measurements/CAreaReductionEllipseEllipse.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kEllipses = 10;

// With direct pointing: an ellipse of the axis a-b whose half-width is set
// by pointing at `width`; the first ellipse's caliper 0 comes from a move.
void DirectEllipse(ToolRig& rig, UPoint a, UPoint b, UPoint width, bool first)
{
    if (first) {
        rig.move(a.x, a.y);
        rig.trigger();
    } else {
        rig.trigger(); // caliper 2 starts at ellipse 1's centre
        rig.move(a.x, a.y);
        rig.trigger();
    }
    rig.move(b.x, b.y);
    rig.trigger(); // the width step
    rig.move(width.x, width.y);
}

// Two circles of the given radii in pixels of 100 µm.
void TwoCircles(ToolRig& rig, int r1, int r2)
{
    rig.direct(true);
    DirectEllipse(rig, {200 - r1, 200}, {200 + r1, 200}, {200, 200 + r1}, true);
    DirectEllipse(rig, {200 - r2, 200}, {200 + r2, 200}, {200, 200 + r2}, false);
}

TEST(AreaReductionToolTest, CircumferenceOfACircle)
{
    ToolRig rig(kEllipses);
    rig.direct(true);
    DirectEllipse(rig, {100, 100}, {120, 100}, {110, 110}, true);
    // The circumference is no item of the tool: ask the tool itself.
    EXPECT_NEAR(rig.as<CAreaReductionEllipseEllipse>().CalcEllipseCircumference(0).getValue(), 6283.13, 0.05);
    EXPECT_NEAR(rig.result(L"AR1", CValue::UNIT_UM2).value_or(-1), M_PI * 1e6, 1.0);
    EXPECT_FALSE(rig.result(L"AR2"));
    EXPECT_FALSE(rig.result(L"A-Red"));
}

TEST(AreaReductionToolTest, ReductionOfTheSmallerAreaWhicheverComesFirst)
{
    struct Case {
        int r1;
        int r2;
        double reduction;
    };
    const double quarter = 100 * (1 - std::pow(5.0 / 10.0, 2));
    for (const Case& c : std::vector<Case>{{100, 50, quarter}, {50, 100, quarter}, {80, 80, 0.0}}) {
        ToolRig rig(kEllipses);
        TwoCircles(rig, c.r1, c.r2);
        EXPECT_TRUE(rig.tool().IsComplete());
        EXPECT_NEAR(rig.result(L"A-Red", CValue::UNIT_PERCENT).value_or(-1), c.reduction, 1e-3) << c.r1;
        EXPECT_NEAR(rig.result(L"AR2", CValue::UNIT_UM2).value_or(-1), M_PI * c.r2 * c.r2 * 1e4, 1e4 * c.r2);
    }
}

TEST(AreaReductionToolTest, RelativeEditingCycleWarpsToTheAxisMiddle)
{
    ToolRig rig(kEllipses);
    auto& tool = rig.as<CAreaReductionEllipseEllipse>();
    rig.move(100, 100);
    rig.trigger();
    rig.move(140, 100);
    rig.trigger();
    EXPECT_TRUE(tool.IsWidthMode(0));
    EXPECT_EQ(rig.warp(), UPoint(120, 100));
    rig.trigger();
    ASSERT_EQ(rig.calipers().size(), 3u);
    EXPECT_EQ(rig.calipers()[2], UPoint(120, 100)); // ellipse 1's centre
    EXPECT_EQ(rig.active(), 2);
    rig.move(130, 150);
    rig.trigger();
    rig.move(170, 151);
    rig.trigger();
    EXPECT_TRUE(tool.IsWidthMode(1));
    EXPECT_EQ(rig.warp(), UPoint(150, 150));
    EXPECT_TRUE(tool.IsComplete());
    // The cycle again: width 2 → 0 → 1 → width 1 → 2 → 3 → width 2 → 0.
    rig.trigger();
    EXPECT_EQ(rig.active(), 0);
    rig.trigger();
    EXPECT_EQ(rig.active(), 1);
    rig.trigger();
    EXPECT_TRUE(tool.IsWidthMode(0));
    EXPECT_EQ(rig.warp(), UPoint(120, 100));
    rig.trigger();
    EXPECT_EQ(rig.active(), 2);
    rig.trigger();
    EXPECT_EQ(rig.active(), 3);
    rig.trigger();
    EXPECT_TRUE(tool.IsWidthMode(1));
    rig.trigger();
    EXPECT_EQ(rig.active(), 0);

    tool.Reset();
    EXPECT_EQ(tool.GetHalfWidth(0), 50.0f);
    EXPECT_EQ(tool.GetHalfWidth(1), 50.0f);
    EXPECT_FALSE(tool.IsEllipseDone(0) || tool.IsEllipseDone(1) || tool.IsWidthMode(0) || tool.IsWidthMode(1));
}

TEST(AreaReductionToolTest, DirectPointingTakesAHandleOnlyWhenStrictlyNearer)
{
    ToolRig rig(kEllipses);
    auto& tool = rig.as<CAreaReductionEllipseEllipse>();
    rig.direct(true);
    // A short axis whose handles lie 5 px from the centre, and so 5 px from
    // each caliper too.
    DirectEllipse(rig, {100, 100}, {110, 100}, {105, 102}, true);
    DirectEllipse(rig, {300, 300}, {340, 300}, {320, 330}, false);
    rig.finish();
    UPoint first, second;
    tool.GetWidthHandles(0, first, second);
    ASSERT_EQ(first, UPoint(105, 105));
    rig.move(100, 105); // 5 from caliper 0 and 5 from the handle: the caliper
    rig.trigger();
    EXPECT_EQ(rig.active(), 0);
    rig.finish();
    rig.move(105, 104); // nearer the handle
    rig.trigger();
    EXPECT_EQ(rig.active(), -1);
    EXPECT_TRUE(tool.IsWidthMode(0));
}

TEST(AreaReductionToolTest, ActionListReplaysToTheSameWidths)
{
    for (const int width : {50, 41, 80}) {
        ToolRig rig(kEllipses);
        rig.direct(true);
        DirectEllipse(rig, {100, 100}, {100, 200}, {100 + width, 150}, true);
        DirectEllipse(rig, {150, 100}, {150, 140}, {170, 120}, false);
        auto& tool = rig.as<CAreaReductionEllipseEllipse>();
        ASSERT_EQ(tool.GetHalfWidth(0), static_cast<float>(width));
        // Two caliper moves with their triggers, the width moves, a trigger.
        const int widthMoves = static_cast<int>(std::fabs(width - 50) / 3.0 + 1.5);
        const int secondMoves = static_cast<int>(std::fabs(20 - 50) / 3.0 + 1.5);
        EXPECT_EQ(rig.actionCount(), 4 + widthMoves + 1 + 4 + secondMoves);
        ToolRig replay(kEllipses);
        rig.replayInto(replay);
        auto& copy = replay.as<CAreaReductionEllipseEllipse>();
        EXPECT_NEAR(copy.GetHalfWidth(0), width, 3.0);
        EXPECT_NEAR(copy.GetHalfWidth(1), 20, 3.0);
        EXPECT_EQ(replay.calipers(), rig.calipers());
    }
}

} // namespace
