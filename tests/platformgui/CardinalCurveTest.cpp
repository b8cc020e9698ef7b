#include "platform/gui/GdiplusBitmap.h"
#include "platform/gui/GdiplusGraphics.h"
#include "platform/gui/GdiplusPath.h"
#include "platformgui/QtTestApp.h"

#include <QPainterPath>

#include <gtest/gtest.h>

#include <vector>

using namespace Gdiplus;

TEST(CardinalCurveTest, PassesThroughEveryPointWithCatmullRomTangents)
{
    const std::vector<PointF> points{{0, 0}, {30, 10}, {60, 0}, {90, 30}};
    GraphicsPath path;
    ASSERT_EQ(path.AddCurve(points.data(), static_cast<int>(points.size())), Ok);
    const QPainterPath& qt = path.path();
    // A start and three cubic pieces.
    ASSERT_EQ(qt.elementCount(), 1 + 3 * 3);
    EXPECT_EQ(QPointF(qt.elementAt(0)), QPointF(0, 0));
    for (int piece = 0; piece < 3; ++piece)
        EXPECT_EQ(QPointF(qt.elementAt(3 + 3 * piece)), QPointF(points[piece + 1].X, points[piece + 1].Y)) << piece;
    // At the second point the tangent is half the chord from the first to
    // the third: control points a sixth of it on either side.
    EXPECT_EQ(QPointF(qt.elementAt(2)), QPointF(30 - 10, 10));
    EXPECT_EQ(QPointF(qt.elementAt(4)), QPointF(30 + 10, 10));
    // At the ends the one-sided chord.
    EXPECT_EQ(QPointF(qt.elementAt(1)), QPointF(5, 10.0 / 6));
}

TEST(CardinalCurveTest, NeedsTwoPointsAndJoinsTheOpenFigure)
{
    GraphicsPath path;
    const PointF one{5, 5};
    EXPECT_EQ(path.AddCurve(&one, 1), InvalidParameter);
    EXPECT_EQ(path.AddCurve(nullptr, 4), InvalidParameter);
    EXPECT_TRUE(path.path().isEmpty());

    path.AddLine(0, 0, 10, 0);
    const std::vector<PointF> points{{20, 0}, {20, 20}};
    ASSERT_EQ(path.AddCurve(points.data(), 2), Ok);
    // A line from the figure's end to the curve's start, then the curve.
    EXPECT_EQ(path.path().elementAt(2).type, QPainterPath::LineToElement);
    EXPECT_EQ(QPointF(path.path().elementAt(2)), QPointF(20, 0));
    EXPECT_EQ(path.path().currentPosition(), QPointF(20, 20));

    // Drawn, the curve covers its points.
    qtTestApp();
    Bitmap image(40, 40);
    {
        Graphics graphics(&image);
        graphics.Clear(Color(255, 255, 255, 255));
        const Pen pen(Color(255, 0, 0, 0), 3.0f);
        graphics.DrawPath(&pen, &path);
    }
    Color colour;
    image.GetPixel(20, 10, &colour);
    EXPECT_EQ(colour.GetR(), 0);
}
