/*
 * Drives two area tools with simulated mouse input and checks their results and drawing. One spans
 * a rectangle between two corners, the other encloses a polygon of clicked vertices. Input goes
 * through a rig in order: a click or trigger fixes a point, and a move then places the next one,
 * so results can change with each move. Areas and lengths come out in micrometres, scaled by the
 * pixel size.
 */
#include "ToolRig.h"

#include "Measurements/CRectArea.h"
#include "platformgui/DrawingProbe.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kRectPoints = 19;
constexpr int kRect = 22;

TEST(RectAreaToolTest, CornersGiveAreaAndPerimeterWithEachPixelSize)
{
    struct Case {
        UPoint first, second;
        int mx, my;
        double area, perimeter;
    };
    // First case: 100 by 50 px at 100 µm per pixel is 10000 by 5000 µm, so the area is 5e7 µm² and
    // the perimeter 30000 µm. With 300 µm per pixel vertically the height becomes 15000 µm, giving
    // 1.5e8 and 50000. The second and fourth cases start from other corners, as the order must not
    // matter.
    for (const Case& c : {Case{{10, 20}, {110, 70}, 100, 100, 5e7, 30000},
                          Case{{110, 70}, {10, 20}, 100, 100, 5e7, 30000},
                          Case{{10, 20}, {110, 70}, 100, 300, 1.5e8, 20000 + 30000},
                          Case{{110, 20}, {10, 70}, 50, 100, 2.5e7, 10000 + 10000}}) {
        ToolRig rig(kRect);
        rig.pixels(c.mx, c.my);
        rig.click(c.first.x, c.first.y);
        // One fixed corner gives no area yet; the move below supplies the second corner.
        EXPECT_FALSE(rig.result(L"AR"));
        rig.move(c.second.x, c.second.y);
        EXPECT_DOUBLE_EQ(*rig.result(L"AR", CValue::UNIT_UM2), c.area);
        EXPECT_DOUBLE_EQ(*rig.result(L"CIR"), c.perimeter);
    }
    std::set<EDisplayType> displays;
    CMeasurementFactory::GetDisplays(static_cast<eMmtType>(kRect), displays);
    EXPECT_EQ(displays.count(EDisplayType(5)), 0u);
    CMeasurementFactory::GetDisplays(static_cast<eMmtType>(kRectPoints), displays);
    // The set had no display 5 after the call for the rectangle, so this entry comes from the
    // polygon tool.
    EXPECT_EQ(displays.count(EDisplayType(5)), 1u);
}

TEST(RectAreaToolTest, MovesNeedTheZoneWindow)
{
    ToolRig rig(kRect);
    rig.tool().SetZoneHandle(nullptr);
    rig.move(10, 10);
    EXPECT_TRUE(rig.calipers().empty());
}

TEST(PointsAreaToolTest, ARightTriangleAndACollinearOne)
{
    ToolRig rig(kRectPoints);
    rig.click(50, 50);
    rig.move(150, 50);
    EXPECT_FALSE(rig.tool().IsComplete());
    // Fixes the second vertex, so that the next move places a third one instead of dragging the
    // second.
    rig.trigger();
    rig.move(150, 100);
    EXPECT_TRUE(rig.tool().IsComplete());
    // Legs of 100 and 50 px: the region of the path is within a pixel of
    // its perimeter from the exact 2500 px².
    const double perimeter = 100 + 50 + std::hypot(100.0, 50.0);
    // Dividing by 1e4 turns µm² into px², as one pixel is 100 by 100 µm.
    EXPECT_NEAR(*rig.result(L"AR", CValue::UNIT_UM2) / 1e4, 2500.0, perimeter);
    EXPECT_NEAR(*rig.result(L"CIR"), perimeter * 100, 1e-9);

    rig.move(250, 50); // on the line through the other two
    // The fallback of -1 keeps a missing result apart from a true area of zero.
    EXPECT_DOUBLE_EQ(rig.result(L"AR").value_or(-1), 0.0);
}

TEST(PointsAreaToolTest, GoBackAndTheClosingEdge)
{
    ToolRig rig(kRectPoints);
    // Three clicks and the move below make a square with sides of 60 px.
    for (const UPoint& vertex : {UPoint(20, 20), UPoint(80, 20), UPoint(80, 80)})
        rig.click(vertex.x, vertex.y);
    rig.move(20, 80);
    EXPECT_TRUE(rig.tool().ManualFinish());
    auto closingEdge = [&] {
        DrawingProbe probe(100, 100, RGB(0, 0, 0));
        rig.tool().Draw(&probe.dc, false);
        // This point is halfway along the edge from the last vertex (20, 80) back to the first
        // (20, 20), which appears once the tool is finished.
        return probe.drawn(20, 50);
    };
    EXPECT_FALSE(closingEdge());
    rig.finish();
    EXPECT_TRUE(closingEdge());

    // One pixel away from the vertex (80, 20), near enough for the trigger to pick up index 1.
    rig.move(79, 21);
    rig.trigger();
    ASSERT_EQ(rig.active(), 1);
    EXPECT_FALSE(rig.tool().ManualFinish());
    EXPECT_TRUE(rig.goBack()); // the active vertex, not the last
    EXPECT_EQ(rig.calipers(), (std::vector<UPoint>{{20, 20}, {80, 80}, {20, 80}}));
    EXPECT_EQ(rig.active(), 1);
    // What is left is a triangle with two sides of 60 px and a diagonal of 60√2 px, at 100 µm per
    // pixel.
    EXPECT_DOUBLE_EQ(*rig.result(L"CIR"), 6000 * std::sqrt(2.0) + 6000 + 6000);
}

} // namespace
