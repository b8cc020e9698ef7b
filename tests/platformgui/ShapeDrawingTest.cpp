/*
 * Checks shapes by the pixels they cover: regions are measured by adding up their rectangles, and
 * pens, paths, transforms and clips by reading back a probe's canvas. The transform, dash and cap
 * tests draw the same shape with and without the setting, so the difference shows its effect. One
 * further test reads back a pointer position that was set by call.
 */
#include "platformgui/DrawingProbe.h"
#include "platform/gui/CRgn.h"
#include "platform/gui/CursorPosition.h"
#include "platform/gui/GdiplusGraphics.h"
#include "platform/gui/GdiplusMatrix.h"
#include "platform/gui/GdiplusPath.h"

#include <gtest/gtest.h>

namespace {

// Right and bottom edges are exclusive, so a rectangle from 0 to 10 both ways counts 100. The sum
// equals the pixel count as long as the rectangles do not overlap.
int area(const CRgn& region)
{
    int pixels = 0;
    for (const RECT& r : region.GetRects())
        pixels += (r.right - r.left) * (r.bottom - r.top);
    return pixels;
}

TEST(ShapeDrawingTest, RegionsCoverThePixelsOfTheirPolygonEvenOdd)
{
    const POINT square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    CRgn region;
    ASSERT_TRUE(region.CreatePolygonRgn(square, 4));
    EXPECT_EQ(area(region), 100);

    // A path drawn into a context gives the same region.
    DrawingProbe canvas(64, 64);
    canvas.dc.BeginPath();
    canvas.dc.MoveTo(0, 0);
    for (const POINT& p : square)
        canvas.dc.LineTo(p.x, p.y);
    // The last line stops at (0, 10) and none returns to the start, so the area of 100 below also
    // shows that an open figure is filled as if closed.
    canvas.dc.EndPath();
    CRgn fromPath;
    ASSERT_TRUE(fromPath.CreateFromPath(&canvas.dc));
    EXPECT_EQ(area(fromPath), 100);

    // Two overlapping figures leave their overlap out.
    const POINT star[] = {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 0}, {30, 0}, {30, 10}, {0, 10}};
    CRgn crossed;
    ASSERT_TRUE(crossed.CreatePolygonRgn(star, 8));
    // A point such as (15, 5) has two edges to its left, at x 0 and x 10, so even-odd leaves it
    // out. Filled by winding, the whole 30 by 10 would count and the area would be 300.
    EXPECT_LT(area(crossed), 300);

    CRgn empty;
    // Two points enclose nothing. Both refused calls must leave the region without rectangles.
    EXPECT_FALSE(empty.CreatePolygonRgn(square, 2));
    EXPECT_FALSE(empty.CreateFromPath(nullptr));
    EXPECT_TRUE(empty.GetRects().empty());
}

TEST(ShapeDrawingTest, RotationAboutAPointIsClockwiseOnScreen)
{
    Gdiplus::Matrix rotation;
    rotation.RotateAt(90, 10, 10);
    // The point lies 10 to the right of the centre (10, 10). With y growing downwards, a clockwise
    // quarter turn puts it 10 below, at (10, 20).
    float x = 20, y = 10;
    rotation.TransformPoint(x, y);
    EXPECT_NEAR(x, 10, 1e-4);
    EXPECT_NEAR(y, 20, 1e-4);
}

TEST(ShapeDrawingTest, TransformLastsForOneGraphicsObject)
{
    DrawingProbe canvas(64, 64);
    const Gdiplus::Pen pen(Gdiplus::Color(255, 255, 255, 255), 1);
    {
        // The block ends this object's life, so the second one below works on the same context
        // after the first and its transform are gone.
        Gdiplus::Graphics graphics(&canvas.dc);
        Gdiplus::Matrix shift;
        shift.Translate(30, 0);
        graphics.SetTransform(&shift);
        graphics.DrawRectangle(&pen, 2, 2, 10, 10);
    }
    // The left edge moves from 2 to 2 + 30 = 32. That (2, 2) is still empty here gives the last
    // check its meaning, since the canvas is shared.
    EXPECT_TRUE(canvas.drawn(32, 2));
    EXPECT_FALSE(canvas.drawn(2, 2));
    {
        Gdiplus::Graphics graphics(&canvas.dc);
        graphics.DrawRectangle(&pen, 2, 2, 10, 10);
    }
    EXPECT_TRUE(canvas.drawn(2, 2));
}

TEST(ShapeDrawingTest, DashedPensLeaveGapsAndPathsJoinTheirLines)
{
    DrawingProbe solid(64, 64), dotted(64, 64);
    Gdiplus::Pen plain(Gdiplus::Color(255, 255, 255, 255), 2.5f);
    Gdiplus::Pen dots(Gdiplus::Color(255, 255, 255, 255), 2.5f);
    // Dash lengths count in pen widths: 1 * 2.5 = 2.5 pixels drawn, then a gap of 4 * 2.5 = 10.
    // Round caps add about 1.25 at each end, so roughly 5 of every 12.5 pixels are inked, well
    // below the three quarters allowed at the end.
    const float pattern[] = {1.0f, 4.0f};
    ASSERT_EQ(dots.SetDashPattern(pattern, 2), Gdiplus::Ok);
    // The refused call must not disturb the pattern set before it, because the pixel counts below
    // depend on that pattern.
    EXPECT_EQ(dots.SetDashPattern(pattern, 0), Gdiplus::InvalidParameter);
    dots.SetDashCap(Gdiplus::DashCapRound);
    EXPECT_EQ(dots.qtPen().capStyle(), Qt::RoundCap);
    Gdiplus::GraphicsPath path;
    path.AddLine(5, 30, 55, 30);
    path.AddLine(55, 30, 55, 50);
    // The temporary Graphics lives until the end of its statement, so it is gone before the probe
    // is read.
    Gdiplus::Graphics(&solid.dc).DrawPath(&plain, &path);
    Gdiplus::Graphics(&dotted.dc).DrawPath(&dots, &path);
    EXPECT_TRUE(solid.drawn(55, 45)) << "the second line continues the figure";
    EXPECT_GT(dotted.drawnCount(), 0);
    EXPECT_LT(dotted.drawnCount(), solid.drawnCount() * 3 / 4);
}

TEST(ShapeDrawingTest, CursorPositionIsRecordedWithoutADisplay)
{
    ASSERT_TRUE(platform::gui::setCursorPos(123, 45));
    const POINT position = platform::gui::lastCursorPos();
    EXPECT_EQ(position.x, 123);
    EXPECT_EQ(position.y, 45);
}

} // namespace

namespace {

TEST(ShapeDrawingTest, AWidenedPathFillsThePensStrokeAndAClipBoundsTheFill)
{
    DrawingProbe canvas(40, 40);
    {
        Gdiplus::Graphics graphics(&canvas.dc);
        Gdiplus::GraphicsPath path;
        path.AddRectangle(10, 10, 20, 20);
        // Only the width and join of this pen matter, as Widen uses it for geometry; the white
        // pixels come from the brush.
        Gdiplus::Pen pen(Gdiplus::Color(255, 0, 0, 0), 3.0f);
        pen.SetLineJoin(Gdiplus::LineJoinRound);
        // The path becomes the outline of its own stroke, so the left edge at x 10 turns into a
        // band from 8.5 to 11.5 and filling no longer reaches the middle.
        ASSERT_EQ(path.Widen(&pen, 0.5f), Gdiplus::Ok);
        Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
        ASSERT_EQ(graphics.FillPath(&white, &path), Gdiplus::Ok);
        EXPECT_EQ(path.Widen(nullptr), Gdiplus::InvalidParameter);
    }
    // A ring three pixels wide around the outline, the inside left alone.
    EXPECT_EQ(canvas.at(10, 20), RGB(255, 255, 255));
    EXPECT_EQ(canvas.at(20, 11), RGB(255, 255, 255));
    EXPECT_EQ(canvas.at(20, 20), RGB(0, 0, 0));
    EXPECT_EQ(canvas.at(5, 20), RGB(0, 0, 0));

    DrawingProbe clipped(40, 40);
    {
        Gdiplus::Graphics graphics(&clipped.dc);
        Gdiplus::GraphicsPath all;
        all.AddRectangle(0, 0, 40, 40);
        Gdiplus::SolidBrush red(Gdiplus::Color(255, 255, 0, 0));
        // The path covers the whole canvas, so the clip alone keeps the red to the upper 20 rows.
        graphics.SetClip(Gdiplus::Rect(0, 0, 40, 20));
        graphics.FillPath(&red, &all);
        graphics.ResetClip();
    }
    EXPECT_EQ(clipped.count(RGB(255, 0, 0)), 40 * 20);
    EXPECT_EQ(clipped.at(5, 25), RGB(0, 0, 0));
}

} // namespace

namespace {

TEST(ShapeDrawingTest, RoundLineCapsReachPastTheEndsOfASolidLine)
{
    DrawingProbe flat(40, 20), round(40, 20);
    Gdiplus::Pen plain(Gdiplus::Color(255, 255, 255, 255), 4.0f);
    Gdiplus::Pen capped(Gdiplus::Color(255, 255, 255, 255), 4.0f);
    capped.SetStartCap(Gdiplus::LineCapRound);
    capped.SetEndCap(Gdiplus::LineCapRound);
    EXPECT_EQ(capped.GetStartCap(), Gdiplus::LineCapRound);
    EXPECT_EQ(capped.qtPen().capStyle(), Qt::RoundCap);
    EXPECT_EQ(plain.qtPen().capStyle(), Qt::FlatCap);
    ASSERT_EQ(Gdiplus::Graphics(&flat.dc).DrawLine(&plain, 10, 10, 30, 10), Gdiplus::Ok);
    // A 4-pixel pen has caps of radius 2, so the round line reaches from x 8 to x 32. Pixels 8 and
    // 31 are therefore inked and 6 is not, while the flat line stays between 10 and 30.
    ASSERT_EQ(Gdiplus::Graphics(&round.dc).DrawLine(&capped, 10, 10, 30, 10), Gdiplus::Ok);
    // The line itself, then the caps' half width beyond both ends.
    EXPECT_TRUE(flat.drawn(20, 10));
    EXPECT_FALSE(flat.drawn(8, 10));
    EXPECT_FALSE(flat.drawn(31, 10));
    EXPECT_TRUE(round.drawn(8, 10));
    EXPECT_TRUE(round.drawn(31, 10));
    EXPECT_FALSE(round.drawn(6, 10));
    EXPECT_EQ(Gdiplus::Graphics(&flat.dc).DrawLine(nullptr, 0, 0, 5, 5), Gdiplus::InvalidParameter);
}

} // namespace
