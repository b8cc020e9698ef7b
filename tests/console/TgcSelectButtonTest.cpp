/*
 * Checks the geometry and drawing of CTGCSelectButton, whose curve carries eight values from 0 to
 * 255 across the button's rectangle. The paths are reduced to the points they pass through, so a
 * test can compare them without the control points. One test renders into a bitmap and compares
 * blended colours; the others check the pressed and released states and the hit test. SetRect
 * comes before SetCurve throughout, as the curve's points are placed inside the rectangle.
 */
#include "console/CTGCSelectButton.h"
#include "platform/gui/GdiplusBitmap.h"
#include "platform/gui/GdiplusGraphics.h"
#include "platformgui/QtTestApp.h"

#include <QPainterPath>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

using Curve = CTGCSelectButton::Curve;

// The points a path goes through: its starts, line ends and curve ends.
std::vector<QPointF> pathPoints(const Gdiplus::GraphicsPath& path)
{
    const QPainterPath& qt = path.path();
    std::vector<QPointF> points;
    // Qt stores a cubic curve as three elements: two control points and the end point. Stepping on
    // by 2 lands on the end point, and the loop's own increment then leaves the curve.
    for (int i = 0; i < qt.elementCount(); ++i) {
        const QPainterPath::Element e = qt.elementAt(i);
        if (e.type == QPainterPath::CurveToElement) {
            i += 2;
            points.emplace_back(qt.elementAt(i).x, qt.elementAt(i).y);
        } else {
            points.emplace_back(e.x, e.y);
        }
    }
    return points;
}

std::vector<QPointF> curvePoints(int x, int y, int width, int height, const Curve& values)
{
    CTGCSelectButton button;
    button.SetRect(x, y, width, height);
    button.SetCurve(values);
    return pathPoints(button.GetCurvePath());
}

// The values alternate between the extremes, so a swapped or skipped point shows up at once.
const Curve kZigzag{0, 255, 0, 255, 0, 255, 0, 255};

} // namespace

TEST(TgcSelectButtonTest, TheCurveRunsThroughItsEightPoints)
{
    // A value maps to x as 10 + value * 20 / 255. The eight points share the height in seven steps
    // of 20 / 7, rounded: the second lies at 20 + 2.86, so 23, and the fifth at 20 + 11.43, so 31.
    const std::vector<QPointF> zigzag{{10, 20}, {30, 23}, {10, 26}, {30, 29}, {10, 31}, {30, 34}, {10, 37}, {30, 40}};
    EXPECT_EQ(curvePoints(10, 20, 20, 20, kZigzag), zigzag);

    // Zeros lie on the left edge and 255s on the right, top to bottom.
    for (const auto& [value, x] : {std::pair<int, int>{0, 10}, std::pair<int, int>{255, 30}}) {
        const std::vector<QPointF> points = curvePoints(10, 20, 20, 20, Curve{value, value, value, value, value, value,
                                                                              value, value});
        ASSERT_EQ(points.size(), 8u);
        for (const QPointF& p : points)
            EXPECT_EQ(p.x(), x);
        EXPECT_EQ(points.front().y(), 20);
        EXPECT_EQ(points.back().y(), 40);
    }
}

TEST(TgcSelectButtonTest, TheBorderIsFourCornerArcsInEightPixelBoxes)
{
    CTGCSelectButton button;
    button.SetRect(10, 20, 20, 20);
    // Each arc's ends, joined by the straight sides, closed back to the start.
    const std::vector<QPointF> expected{{10, 24}, {14, 20}, {26, 20}, {30, 24}, {30, 36},
                                        {26, 40}, {14, 40}, {10, 36}, {10, 24}};
    // An 8-pixel box gives a radius of 4, so the arcs end 4 pixels from each corner: 20 + 4 = 24
    // and 30 - 4 = 26. Four arcs have eight ends, and closing the path adds the start again as a
    // ninth point.
    const std::vector<QPointF> points = pathPoints(button.GetBorderPath());
    ASSERT_EQ(points.size(), expected.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(points[i].x(), expected[i].x(), 1e-4) << i;
        EXPECT_NEAR(points[i].y(), expected[i].y(), 1e-4) << i;
    }
}

TEST(TgcSelectButtonTest, DrawingLeavesThePenColoursAndTheTranslucentFill)
{
    qtTestApp();
    Gdiplus::Bitmap image(120, 120);
    {
        // The inner block ends the graphics object before pixels are read from the image.
        Gdiplus::Graphics graphics(&image);
        // Opaque white is the background that the blend calculations below assume with their 255
        // terms.
        graphics.Clear(Gdiplus::Color(255, 255, 255, 255));
        CTGCSelectButton button;
        // The rectangle spans 20 to 100, so the curve lies at 20 + 128 * 80 / 255 = 60.2, close to
        // the pixel column read below.
        button.SetRect(20, 20, 80, 80);
        // 128 of 255 puts the curve at x 60.
        button.SetCurve(Curve{128, 128, 128, 128, 128, 128, 128, 128});
        button.Draw(&graphics);
    }

    const auto channel = [&](int x, int y) {
        Gdiplus::Color c;
        image.GetPixel(x, y, &c);
        return std::array<int, 3>{c.GetR(), c.GetG(), c.GetB()};
    };
    // The curve (0xDC at alpha 250) under the white fill at alpha 50,
    // halfway down: 220.7 lightened by 50/255 of what is left.
    const double curve = (220.0 * 250 + 255.0 * 5) / 255;
    // The curve comes to 220.7, which leaves 34.3 up to white; 50 / 255 of that is 6.7, so about
    // 227.4 is expected.
    const double underFill = curve + (255 - curve) * 50 / 255;
    // The tolerance absorbs rounding in the two blending steps and the curve's slight offset from
    // the pixel column.
    for (int c : channel(60, 60))
        EXPECT_NEAR(c, underFill, 2.5);
    // The border (0xB4 at alpha 250) at the middle of the top edge.
    for (int c : channel(40, 20))
        EXPECT_NEAR(c, (180.0 * 250 + 255.0 * 5) / 255, 2.5);
    // White stays white inside and outside.
    for (int c : channel(35, 60))
        EXPECT_EQ(c, 255);
    // This point lies outside the rectangle, which starts at 20, so it shows that drawing does not
    // spill over.
    for (int c : channel(5, 5))
        EXPECT_EQ(c, 255);
}

TEST(TgcSelectButtonTest, ShrinkThenExpandRestoresTheButton)
{
    CTGCSelectButton button;
    EXPECT_EQ(button.GetFillAlpha(), 50);
    button.SetRect(10, 20, 40, 60);
    button.SetCurve(kZigzag);
    const std::vector<QPointF> border = pathPoints(button.GetBorderPath());
    const std::vector<QPointF> curve = pathPoints(button.GetCurvePath());

    // Pressing moves each side inwards by 5, so 10, 20, 40, 60 becomes 15, 25, 30, 50. The values
    // are passed again because the curve has to be laid out anew in the smaller rectangle.
    button.Shrink(kZigzag);
    EXPECT_EQ(button.GetFillAlpha(), 100);
    const Gdiplus::Rect pressed = button.GetRect();
    EXPECT_EQ(std::vector<int>({pressed.X, pressed.Y, pressed.Width, pressed.Height}), std::vector<int>({15, 25, 30, 50}));
    EXPECT_EQ(pathPoints(button.GetCurvePath()).front(), QPointF(15, 25));

    // Expand is the exact inverse: repeated presses must not let the rectangle or the paths drift.
    button.Expand(kZigzag);
    EXPECT_EQ(button.GetFillAlpha(), 50);
    const Gdiplus::Rect released = button.GetRect();
    EXPECT_EQ(std::vector<int>({released.X, released.Y, released.Width, released.Height}),
              std::vector<int>({10, 20, 40, 60}));
    EXPECT_EQ(pathPoints(button.GetBorderPath()), border);
    EXPECT_EQ(pathPoints(button.GetCurvePath()), curve);
    EXPECT_EQ(button.GetCurveStatus(), Gdiplus::Ok);
}

TEST(TgcSelectButtonTest, TheHitTestLeavesOutTheRightAndBottomEdges)
{
    CTGCSelectButton button;
    button.SetRect(10, 20, 20, 20);
    struct Case {
        int x, y;
        bool inside;
    };
    // Inside means x from 10 to 29 and y from 20 to 39; 10 + 20 = 30 is already outside, so
    // adjacent buttons do not both claim a point.
    for (const Case& c : {Case{10, 20, true}, Case{29, 39, true}, Case{30, 25, false}, Case{15, 40, false},
                          Case{9, 25, false}, Case{15, 19, false}}) {
        EXPECT_EQ(button.HitTest(c.x, c.y), c.inside) << c.x << ", " << c.y;
    }
}
