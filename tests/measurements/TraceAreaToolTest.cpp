/*
 * Drives the traced area and curved distance tools through ToolRig and checks the captured points,
 * the results and the drawing. Moves feed the end that is active: caliper 1 grows the front of the
 * point list and caliper 0 the back, and going back removes from the same end. The clicked start
 * is not itself a trace point. Results are in microns, so at the rig's default scale a pixel
 * counts as 100.
 */
#include "ToolRig.h"

#include "Measurements/CCurvedDistance.h"
#include "Measurements/CTraceArea.h"
#include "platformgui/DrawingProbe.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kTrace = 18;
constexpr int kTraceSolid = 35;
constexpr int kCurved = 31;

// Returns a copy, so a list taken earlier does not change with later moves. A tool that is not a
// CTraceArea makes the cast throw.
std::vector<UPoint> points(ToolRig& rig)
{
    const auto& trace = rig.as<CTraceArea>().GetTracePoints();
    return {trace.begin(), trace.end()};
}

TEST(TraceAreaToolTest, CaptureKeepsPointsOneSpacingApart)
{
    struct Case {
        int microns;
        std::vector<int> captured; // x of the points, front first
    };
    // The pointer moves 4 pixels at a time. At 100 microns per pixel a point is kept every 12
    // pixels, or 1200 microns; at 200 it is every 8 pixels, or 1600. In both cases a gap of 800
    // microns is too small, so the spacing is physical and not counted in pixels.
    for (const Case& c : {Case{100, {50, 38, 26, 14}}, Case{200, {46, 38, 30, 22, 14}}}) {
        ToolRig rig(kTrace);
        rig.pixels(c.microns, c.microns);
        rig.click(10, 100);
        for (int x = 14; x <= 50; x += 4)
            rig.move(x, 100);
        std::vector<int> xs;
        for (const UPoint& point : points(rig))
            xs.push_back(point.x);
        EXPECT_EQ(xs, c.captured) << c.microns;
    }
}

TEST(TraceAreaToolTest, EachEndGrowsItsOwnSideAndGoBackUndoesThere)
{
    ToolRig rig(kTrace);
    rig.click(100, 100);
    EXPECT_EQ(rig.active(), 1);
    rig.move(120, 100);
    rig.move(140, 100);
    EXPECT_EQ(rig.calipers()[1], UPoint(140, 100));
    rig.trigger(); // relative pointing: the pointer jumps to caliper 0
    EXPECT_EQ(rig.active(), 0);
    EXPECT_EQ(rig.warp(), UPoint(100, 100));
    rig.move(100, 120);
    rig.move(100, 140);
    EXPECT_EQ(points(rig), (std::vector<UPoint>{{140, 100}, {120, 100}, {100, 120}, {100, 140}}));
    EXPECT_TRUE(rig.tool().ManualFinish());

    // Caliper 0 is active, so the back point (100, 140) goes, and caliper and pointer return to
    // (100, 120).
    EXPECT_TRUE(rig.goBack());
    EXPECT_EQ(points(rig).back(), UPoint(100, 120));
    EXPECT_EQ(rig.calipers()[0], UPoint(100, 120));
    EXPECT_EQ(rig.warp(), UPoint(100, 120));
    // This trigger makes caliper 1 active again, so the next step back removes (140, 100) from the
    // front.
    rig.trigger();
    EXPECT_TRUE(rig.goBack());
    EXPECT_EQ(points(rig), (std::vector<UPoint>{{120, 100}, {100, 120}}));
    EXPECT_EQ(rig.calipers()[1], UPoint(120, 100));
    EXPECT_NEAR(*rig.result(L"CIR"), std::hypot(2000.0, 2000.0), 1e-9); // two points: no closing segment
    EXPECT_TRUE(rig.goBack());
    EXPECT_FALSE(rig.goBack()); // one point left

    rig.finish();
    EXPECT_EQ(rig.active(), -1);
    EXPECT_FALSE(rig.tool().ManualFinish());
    EXPECT_FALSE(rig.goBack());
    // A finished tool ignores movement, so the single remaining point stays as it is.
    rig.move(300, 300);
    EXPECT_EQ(points(rig).size(), 1u);
}

TEST(TraceAreaToolTest, DirectPointingStartsTracingByMovementAndNeverSwapsEnds)
{
    ToolRig rig(kTrace);
    rig.direct(true);
    rig.move(100, 100);
    rig.move(110, 100); // the second caliper comes with the movement
    ASSERT_EQ(rig.calipers().size(), 2u);
    EXPECT_EQ(rig.active(), 1);
    rig.move(130, 100);
    rig.trigger();
    EXPECT_EQ(rig.active(), 1);
    EXPECT_FALSE(rig.warp());
    rig.finish();
    // With the tool finished, a touch near the start at (100, 100) lies much closer to that end
    // than to the one at (130, 100).
    rig.move(101, 101);
    rig.trigger(); // the nearer end takes the pointer
    EXPECT_EQ(rig.active(), 0);
}

TEST(TraceAreaToolTest, TheTenThousandAndFirstPointFinishesTheTool)
{
    ToolRig rig(kTrace);
    rig.click(10, 10);
    auto& trace = rig.as<CTraceArea>();
    // The points fill a grid of 100 by 100, each 20 pixels from its neighbour. The 10000th leaves
    // the tool active; the next one is still stored before the tool finishes.
    for (int i = 0; i < 10000; ++i)
        trace.AddTracePoint(UPoint(10 + (i % 100) * 20, 10 + (i / 100) * 20), true);
    EXPECT_EQ(rig.active(), 1);
    trace.AddTracePoint(UPoint(5000, 5000), true);
    EXPECT_EQ(trace.GetTracePoints().size(), 10001u);
    EXPECT_EQ(rig.active(), -1);
}

TEST(TraceAreaToolTest, ARectangleThroughItsCorners)
{
    ToolRig rig(kTrace);
    rig.click(50, 50);
    for (const UPoint& corner : {UPoint(150, 50), UPoint(150, 100), UPoint(50, 100), UPoint(50, 50)})
        rig.move(corner.x, corner.y);
    // The rectangle measures 100 by 50 pixels: 5000 square pixels times 100 by 100 microns is 5e7.
    // Its outline is 300 pixels, or 30000 microns, closing segment included.
    EXPECT_DOUBLE_EQ(*rig.result(L"AR", CValue::UNIT_UM2), 5e7);
    EXPECT_DOUBLE_EQ(*rig.result(L"CIR"), 30000.0);
    EXPECT_FALSE(rig.result(L"SA"));

    ToolRig replay(kTrace);
    rig.finish();
    rig.replayInto(replay);
    EXPECT_EQ(points(replay), points(rig));
    EXPECT_DOUBLE_EQ(*replay.result(L"AR", CValue::UNIT_UM2), 5e7);
    EXPECT_DOUBLE_EQ(*replay.result(L"CIR"), 30000.0);
}

TEST(TraceAreaToolTest, ATracedCircleMatchesItsSegmentsAndShoelaceArea)
{
    ToolRig rig(kTrace);
    rig.click(250, 200);
    // One degree on a radius of 50 pixels is less than a pixel, so the spacing rule drops most of
    // these moves. The expected values are therefore computed from the points actually kept.
    for (int degree = 0; degree <= 360; ++degree) {
        const double t = degree * M_PI / 180;
        rig.move(static_cast<int>(std::lround(200 + 50 * std::cos(t))), static_cast<int>(std::lround(200 + 50 * std::sin(t))));
    }
    const std::vector<UPoint> trace = points(rig);
    ASSERT_GT(trace.size(), 20u);
    double length = 0;
    double twiceArea = 0;
    for (std::size_t i = 0; i < trace.size(); ++i) {
        const UPoint& a = trace[i];
        // The modulo joins the last point to the first, as the tool closes its outline.
        const UPoint& b = trace[(i + 1) % trace.size()];
        length += std::hypot(b.x - a.x, b.y - a.y) * 100.0;
        twiceArea += double(a.x) * b.y - double(b.x) * a.y;
    }
    // The sign of the sum depends on the direction of tracing, hence fabs; 1e4 turns square pixels
    // into square microns.
    const double shoelace = std::fabs(twiceArea) / 2 * 1e4;
    EXPECT_NEAR(*rig.result(L"CIR"), length, 1e-6);
    EXPECT_NEAR(*rig.result(L"AR", CValue::UNIT_UM2), shoelace, shoelace * 0.01);
}

TEST(TraceAreaToolTest, CurvedDistanceIsTheOpenPath)
{
    ToolRig rig(kCurved);
    rig.click(100, 100);
    rig.move(130, 140);
    EXPECT_DOUBLE_EQ(*rig.result(L"DST"), 0.0); // one point
    rig.move(160, 100);
    rig.move(160, 50);
    // Each leg is 50 pixels: (130, 140) to (160, 100) is a 30-40-50 triangle, and the second runs
    // straight up.
    EXPECT_DOUBLE_EQ(*rig.result(L"DST"), 5000.0 + 5000.0); // open: no segment back to (130, 140)
    std::set<EDisplayType> displays;
    rig.tool().GetDisplays(displays);
    EXPECT_EQ(displays, (std::set<EDisplayType>{EDisplayType(0), EDisplayType(2), EDisplayType(4), EDisplayType(5),
                                                 EDisplayType(6), EDisplayType(7), EDisplayType(9)}));
}

TEST(TraceAreaToolTest, DashSettingChoosesNameAndPenOnlySolidnessDiffers)
{
    struct Case {
        int dashes;
        const char* name;
    };
    for (const Case& c : {Case{0, "mmt.name.continual"}, Case{1, "mmt.name.continual.line"}}) {
        std::vector<int> drawn;
        for (const int type : {kTrace, kTraceSolid}) {
            ToolRig rig(type);
            sysutil::WriteProfileInt(L"Settings\\Measurements", L"DrawDashes", c.dashes);
            // The rig's constructor has already made a tool, so it takes a rebuild for one to read
            // the setting just written.
            rig.build();
            rig.click(20, 20);
            for (const UPoint& p : {UPoint(80, 20), UPoint(80, 80), UPoint(20, 80)})
                rig.move(p.x, p.y);
            // The using declaration makes the protected method nameable here, while the pointer
            // formed from it still belongs to CMeasurement and so can be applied to the rig's
            // tool.
            struct Name : CMeasurement {
                using CMeasurement::GetToolStringID;
            };
            EXPECT_STREQ(((rig.tool()).*(&Name::GetToolStringID))(), c.name);
            DrawingProbe probe(100, 100, RGB(0, 0, 0));
            rig.tool().Draw(&probe.dc, false);
            drawn.push_back(probe.drawnCount());
            // (50, 80) is the middle of the traced bottom edge, and (50, 50) the middle of the
            // diagonal that closes the shape from (20, 80) to (80, 20).
            EXPECT_EQ(probe.drawn(50, 80), c.dashes == 1) << "a pen line between the points";
            EXPECT_TRUE(probe.drawn(50, 50)) << "the closing line";
        }
        if (c.dashes == 0)
            EXPECT_EQ(drawn[0], drawn[1]);
        else
            EXPECT_LT(drawn[0], drawn[1]) << "dotted against solid";
    }
}

} // namespace
