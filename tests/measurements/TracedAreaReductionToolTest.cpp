#include "ToolRig.h"

#include "Measurements/CAreaReductionTraceEllipse.h"
#include "Measurements/CAreaReductionTraceTrace.h"
#include "platformgui/DrawingProbe.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kTraces = 25;
constexpr int kEllipseTrace = 26;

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

// With direct pointing at 100 µm: an ellipse across (100, 200)-(300, 200)
// of half-width `width`, then a trace round a circle of radius `radius` about
// the ellipse's centre, every 2°.
void EllipseThenCircle(ToolRig& rig, int width, int radius)
{
    rig.direct(true);
    rig.move(100, 200);
    rig.trigger();
    rig.move(300, 200);
    rig.trigger(); // the width step
    rig.move(200, 200 + width);
    rig.trigger(); // caliper 2 at the ellipse's centre
    for (int degrees = 0; degrees <= 360; degrees += 2) {
        const double a = degrees * M_PI / 180;
        rig.move(200 + static_cast<int>(std::lround(radius * std::cos(a))),
                 200 + static_cast<int>(std::lround(radius * std::sin(a))));
    }
    rig.trigger();
}

TEST(TracedAreaReductionToolTest, EllipseAndTraceOfEveryTypeCompareTheirAreas)
{
    const double expected = 100 * (1 - std::pow(8.0 / 10.0, 2));
    for (const int type : {26, 27, 38}) {
        ToolRig rig(type);
        auto& tool = rig.as<CAreaReductionTraceEllipse>();
        std::set<EDisplayType> displays;
        tool.GetDisplays(displays);
        EXPECT_EQ(displays.size(), 7u) << type;
        EXPECT_TRUE(displays.count(static_cast<EDisplayType>(5))) << type;
        EllipseThenCircle(rig, 100, 80);
        EXPECT_TRUE(tool.IsComplete()) << type;
        EXPECT_NEAR(rig.result(L"AR1", CValue::UNIT_UM2).value_or(-1), M_PI * 1e8, 1e5);
        EXPECT_NEAR(rig.result(L"A-Red", CValue::UNIT_PERCENT).value_or(-1), expected, 1.5) << type;
        // Caliper 2 stays on the trace's back end, caliper 3 follows its front.
        ASSERT_EQ(rig.calipers().size(), 4u);
        EXPECT_EQ(rig.calipers()[2], UPoint(280, 200));
        EXPECT_EQ(rig.calipers()[2], tool.GetTrace().back());
        EXPECT_EQ(rig.calipers()[3], tool.GetTrace().front());
    }
}

TEST(TracedAreaReductionToolTest, AreaFormulaNamesTheAreasAsThePackageDoes)
{
    ToolRig rig(kEllipseTrace);
    rig.itemNames = {{L"AR1", L"Vessel area"}, {L"AR2", L"Lumen area"}, {L"A-Red", L"Stenosis"}};
    rig.build();
    EllipseThenCircle(rig, 100, 50);
    const CValueVariant* reduction = rig.variant(L"Stenosis");
    ASSERT_NE(reduction, nullptr);
    const std::wstring formula = reduction->getCalculation()->getCalculation();
    EXPECT_NE(formula.find(L"Vessel area"), std::wstring::npos);
    EXPECT_NE(formula.find(L"Lumen area"), std::wstring::npos);
    EXPECT_NEAR(rig.result(L"Stenosis", CValue::UNIT_PERCENT).value_or(-1), 75.0, 1.5);
}

TEST(TracedAreaReductionToolTest, RelativePlacementAndEditingCycle)
{
    ToolRig rig(kEllipseTrace);
    auto& tool = rig.as<CAreaReductionTraceEllipse>();
    rig.click(100, 100);
    rig.click(140, 100); // the width step
    EXPECT_EQ(rig.warp(), UPoint(120, 100));
    rig.trigger();
    ASSERT_EQ(rig.calipers().size(), 3u);
    EXPECT_EQ(rig.calipers()[2], UPoint(120, 100));
    EXPECT_FALSE(tool.IsTraceDone());
    rig.trigger(); // caliper 3 where caliper 2 is
    EXPECT_TRUE(tool.IsComplete());
    EXPECT_EQ(rig.active(), 3);
    for (const UPoint& p : {UPoint(120, 120), UPoint(140, 130), UPoint(150, 110)})
        rig.move(p.x, p.y);
    EXPECT_EQ(tool.GetTrace().size(), 3u);
    EXPECT_TRUE(rig.result(L"AR2"));
    // 3 → 0 → 1 → width → 2 → 3
    rig.trigger();
    EXPECT_EQ(rig.active(), 0);
    rig.trigger();
    EXPECT_EQ(rig.active(), 1);
    rig.trigger();
    EXPECT_EQ(rig.active(), -1);
    EXPECT_TRUE(tool.IsWidthMode(0));
    rig.trigger();
    EXPECT_EQ(rig.active(), 2);
    rig.trigger();
    EXPECT_EQ(rig.active(), 3);

    tool.Reset();
    EXPECT_TRUE(tool.GetTrace().empty());
    EXPECT_FALSE(tool.IsTraceDone() || tool.IsEllipseDone(0));
    EXPECT_EQ(tool.GetHalfWidth(0), 50.0f);
}

TEST(TracedAreaReductionToolTest, ActionListReplaysToTheSameResults)
{
    ToolRig rig(kEllipseTrace);
    EllipseThenCircle(rig, 70, 50);
    ToolRig traces(kTraces);
    traces.direct(true);
    traces.click(100, 100);
    Square(traces, 100, 100, 100);
    traces.trigger();
    traces.move(120, 120);
    Square(traces, 120, 120, 60);
    traces.trigger();
    for (ToolRig* original : {&rig, &traces}) {
        ASSERT_TRUE(original->tool().IsComplete());
        ToolRig replay(original == &rig ? kEllipseTrace : kTraces);
        original->replayInto(replay);
        EXPECT_TRUE(replay.tool().IsComplete());
        EXPECT_EQ(replay.result(L"AR2", CValue::UNIT_UM2), original->result(L"AR2", CValue::UNIT_UM2));
        EXPECT_NEAR(replay.result(L"AR1", CValue::UNIT_UM2).value_or(-1),
                    original->result(L"AR1", CValue::UNIT_UM2).value_or(1), 0.05 * *original->result(L"AR1", CValue::UNIT_UM2));
        EXPECT_NEAR(replay.result(L"A-Red", CValue::UNIT_PERCENT).value_or(-1),
                    original->result(L"A-Red", CValue::UNIT_PERCENT).value_or(1), 2.0);
    }
}

TEST(TracedAreaReductionToolTest, TraceUndoRefusesTheLastPoint)
{
    ToolRig rig(kEllipseTrace);
    auto& tool = rig.as<CAreaReductionTraceEllipse>();
    rig.direct(true);
    rig.move(100, 200);
    rig.trigger();
    rig.move(300, 200);
    rig.trigger();
    rig.move(200, 250);
    rig.trigger();
    rig.move(200, 210); // caliper 3 and the first point
    EXPECT_FALSE(rig.goBack());
    rig.move(200, 230);
    ASSERT_EQ(tool.GetTrace().size(), 2u);
    EXPECT_TRUE(rig.goBack());
    EXPECT_EQ(tool.GetTrace().size(), 1u);
    EXPECT_EQ(rig.calipers()[3], UPoint(200, 210));
    EXPECT_EQ(rig.active(), 3);
}

TEST(TracedAreaReductionToolTest, PointPastTheLimitFinishesOnlyACompleteTool)
{
    // Two points 20 px apart in turn: each is far enough from the front end.
    auto fill = [](CAreaReductionTraceTrace& tool, std::size_t points) {
        while (tool.GetTrace(0).size() < points) {
            const bool atFirst = !tool.GetTrace(0).empty() && tool.GetTrace(0).front().x == 100;
            tool.AddTracePoint(UPoint(atFirst ? 120 : 100, 100));
        }
    };
    ToolRig placing(kTraces);
    auto& first = placing.as<CAreaReductionTraceTrace>();
    placing.click(100, 100);
    fill(first, 10001);
    EXPECT_EQ(placing.active(), 1); // contour 1 of an incomplete tool grows on
    fill(first, 10002);
    EXPECT_EQ(first.GetTrace(0).size(), 10002u);

    ToolRig editing(kTraces);
    auto& tool = editing.as<CAreaReductionTraceTrace>();
    editing.direct(true);
    editing.click(100, 100);
    editing.move(120, 100);
    editing.trigger();
    editing.move(150, 150);
    editing.move(170, 150);
    editing.trigger();
    editing.finish();
    ASSERT_TRUE(tool.IsComplete());
    editing.move(120, 100);
    editing.trigger(); // picks caliper 1 again
    ASSERT_EQ(editing.active(), 1);
    fill(tool, 10000);
    EXPECT_EQ(editing.active(), 1);
    fill(tool, 10001);
    EXPECT_EQ(editing.active(), -1);
}

TEST(TracedAreaReductionToolTest, ClosingSegmentIsDottedAtTheSpacing)
{
    struct Case {
        int microns;
        int dots; // px
    };
    for (const Case& c : std::vector<Case>{{100, 10}, {200, 7}}) {
        ToolRig rig(kTraces);
        rig.pixels(c.microns, c.microns);
        rig.click(100, 100);
        for (const UPoint& p : {UPoint(100, 100), UPoint(135, 160), UPoint(170, 100)})
            rig.move(p.x, p.y);
        ASSERT_EQ(rig.as<CAreaReductionTraceTrace>().GetTrace(0).size(), 3u);
        DrawingProbe probe(300, 300, RGB(0, 0, 0));
        rig.tool().Draw(&probe.dc, false);
        for (int x = 100 + c.dots; x < 170 - c.dots; x += c.dots) {
            EXPECT_TRUE(probe.drawn(x, 100)) << c.microns << " " << x;
            EXPECT_FALSE(probe.drawn(x + c.dots / 2, 100)) << c.microns << " " << x;
        }
    }
}

} // namespace
