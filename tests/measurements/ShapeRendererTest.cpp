/*
 * Draws measurement shapes onto small bitmaps and checks which pixels were touched. A renderer
 * needs two things before it draws: a geometry or point list, which it refers to by pointer, and a
 * pen, which must first be created and then selected. Each shape can also be drawn in a mask pass
 * with a pen of its own. The ellipse geometry is tested by its numbers as well, because position
 * and direction of the drawn shape follow from them. Pixel checks allow a few pixels for the width
 * of the pen.
 */
#include "platformgui/DrawingProbe.h"
#include "Measurements/CEllipseRenderer.h"
#include "Measurements/CEllipsoidRenderer.h"
#include "Measurements/CRectRenderer.h"
#include "Measurements/CTraceRenderer.h"
#include "Measurements/EllipseGeometry.h"
#include "Measurements/RectGeometry.h"
#include "platform/gui/GdiplusGraphics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A COLORREF keeps red in its lowest byte and blue in its highest, so these are cyan, red and
// green.
constexpr COLORREF kNormal = 0xFFFF00;
constexpr COLORREF kActive = 0x0000FF;
constexpr COLORREF kHighlighted = 0x00FF00;

// Creating pens selects none of them, so both calls are needed before a normal pass draws
// anything.
template <typename Renderer>
void givePens(Renderer& renderer)
{
    renderer.CreatePens(kNormal, kActive, kHighlighted);
    renderer.SelectPen(0);
}

TEST(ShapeRendererTest, StatesOtherThanActiveAndHighlightedChooseTheNormalPen)
{
    CRectRenderer renderer;
    renderer.CreatePens(kNormal, kActive, kHighlighted);
    EXPECT_EQ(renderer.GetCurrentPen(), nullptr);
    // 3 and -1 are not states of their own and fall back to the normal pen, as 0 does.
    for (const int state : {0, 3, -1}) {
        renderer.SelectPen(state);
        EXPECT_EQ(renderer.GetCurrentPen(), renderer.GetNormalPen()) << state;
    }
    renderer.SelectPen(1);
    EXPECT_EQ(renderer.GetCurrentPen(), renderer.GetActivePen());
    renderer.SelectPen(2);
    EXPECT_EQ(renderer.GetCurrentPen(), renderer.GetHighlightedPen());
}

TEST(ShapeRendererTest, PensAreRoundDottedAndTheMaskPenIsMadeOnce)
{
    CRectRenderer renderer;
    renderer.CreatePens(kNormal, kActive, kHighlighted);
    const Gdiplus::Pen* mask = renderer.GetMaskPen();
    // Selected on purpose before the pens are made again, to show that the selection is cleared
    // and does not go on pointing to the previous pen.
    renderer.SelectPen(1);
    // The colours are passed in a different order: the normal pen is now green, which the last
    // check of this test relies on.
    renderer.CreatePens(kHighlighted, kNormal, kActive);
    EXPECT_EQ(renderer.GetMaskPen(), mask);
    EXPECT_EQ(renderer.GetCurrentPen(), nullptr);
    for (const Gdiplus::Pen* pen : {renderer.GetMaskPen(), renderer.GetNormalPen()}) {
        EXPECT_FLOAT_EQ(pen->GetWidth(), 2.5f);
        // Dash lengths are multiples of the pen width: at 2.5 px a dash is 2.5 px long and the gap
        // after it 10 px.
        EXPECT_EQ(pen->GetDashPattern(), (std::vector<float>{1.0f, 4.0f}));
        EXPECT_EQ(pen->GetDashCap(), Gdiplus::DashCapRound);
    }
    EXPECT_EQ(renderer.GetMaskPen()->GetColor().GetValue(), 0xFF000000u);
    // COLORREF 0x00FF00 is green, made opaque.
    EXPECT_EQ(renderer.GetNormalPen()->GetColor().GetValue(), 0xFF00FF00u);
}

TEST(ShapeRendererTest, NothingIsDrawnWithoutPenOrGeometry)
{
    RectGeometry geometry;
    geometry.SetCorners(UPoint(5, 5), UPoint(30, 30));
    CRectRenderer withoutPen;
    withoutPen.SetGeometry(&geometry);
    // This renderer has geometry and pens but no selected pen, while the next one has a selected
    // pen but no geometry.
    withoutPen.CreatePens(kNormal, kActive, kHighlighted);
    CRectRenderer withoutGeometry;
    givePens(withoutGeometry);
    DrawingProbe probe(40, 40, RGB(255, 255, 255));
    withoutPen.Draw(&probe.dc, false);
    withoutGeometry.Draw(&probe.dc, true);
    // A null device context must be tolerated as well.
    withoutGeometry.Draw(nullptr, false);
    EXPECT_EQ(probe.drawnCount(), 0);
    // The mask pass needs no selected pen.
    withoutPen.Draw(&probe.dc, true);
    EXPECT_GT(probe.drawnCount(), 0);
}

TEST(ShapeRendererTest, RectangleCornersInEitherOrderDrawTheSameOutline)
{
    RectGeometry forward, backward;
    forward.SetCorners(UPoint(10, 12), UPoint(50, 40));
    // The same rectangle given by its other diagonal, from the right edge to the left.
    backward.SetCorners(UPoint(50, 12), UPoint(10, 40));
    DrawingProbe first(64, 64), second(64, 64);
    CRectRenderer renderer;
    givePens(renderer);
    renderer.SetGeometry(&forward);
    renderer.Draw(&first.dc, false);
    renderer.SetGeometry(&backward);
    renderer.Draw(&second.dc, false);
    EXPECT_GT(first.drawnCount(), 0);
    // Compares pixel by pixel, so the dots too must fall in the same places, whichever corner came
    // first.
    EXPECT_TRUE(first.sameAs(second));
    const RECT box = *first.drawnBox();
    // The pen reaches 1.25 px to each side of the outline; the tolerance of 2 covers that and
    // rounding.
    EXPECT_NEAR(box.left, 10, 2);
    EXPECT_NEAR(box.right, 50, 2);
    EXPECT_NEAR(box.top, 12, 2);
    EXPECT_NEAR(box.bottom, 40, 2);
}

TEST(ShapeRendererTest, AxisGivesAngleSignedLengthAndACentredOtherAxis)
{
    struct Case {
        UPoint start, end;
        float angle, length;
    };
    // Angle and signed length together lead from start to end. From (0, 10) to (10, 0) the length
    // is √200 = 14.1421, negative because the end is above the start; going -14.1421 along 135°
    // gives the step (10, -10). From (10, 0) to (0, 0) it is 10 along 180°. Coincident points give
    // 0 for both.
    for (const Case& c : {Case{{10, 0}, {0, 0}, 180.0f, 10.0f}, Case{{0, 10}, {10, 0}, 135.0f, -14.1421f},
                          Case{{0, 0}, {10, 0}, 0.0f, 10.0f}, Case{{5, 5}, {5, 5}, 0.0f, 0.0f}}) {
        EllipseGeometry geometry;
        geometry.SetAxis(c.start, c.end);
        // The argument is half the width, so 4 becomes a full width of 8.
        geometry.SetWidth(4);
        geometry.Calculate();
        EXPECT_NEAR(geometry.m_angle, c.angle, 1e-3);
        EXPECT_NEAR(geometry.m_length, c.length, 1e-3);
        EXPECT_FLOAT_EQ(geometry.m_width, 8);
        // The other axis crosses the measured one at its middle.
        const float midX = (c.start.x + c.end.x) / 2.0f;
        const float midY = (c.start.y + c.end.y) / 2.0f;
        EXPECT_NEAR((geometry.m_otherAxisStart.x + geometry.m_otherAxisEnd.x) / 2, midX, 1e-3);
        EXPECT_NEAR((geometry.m_otherAxisStart.y + geometry.m_otherAxisEnd.y) / 2, midY, 1e-3);
    }
}

// One shape for the box test: the measured axis, the half width across it, whether half of the
// ellipse is drawn, and the limits it must keep.
struct EllipseCase {
    UPoint start, end;
    float halfWidth;
    bool half;
    RECT inside; // inclusive, before the pen's reach
};

class EllipseBoxTest : public ::testing::TestWithParam<EllipseCase> {};

TEST_P(EllipseBoxTest, StaysInsideItsBox)
{
    const EllipseCase& c = GetParam();
    EllipseGeometry geometry;
    geometry.SetAxis(c.start, c.end);
    geometry.SetWidth(c.halfWidth);
    // Comes after axis and width, as the angle, lengths and other axis are derived from both.
    geometry.Calculate();
    CEllipseRenderer renderer;
    givePens(renderer);
    renderer.SetGeometry(&geometry);
    renderer.SetHalf(c.half);
    DrawingProbe probe(100, 100);
    renderer.Draw(&probe.dc, false);
    const auto box = probe.drawnBox();
    // The box is empty when no pixel was drawn. Stopping here keeps the lines below from reading a
    // missing box, and a blank bitmap from passing.
    ASSERT_TRUE(box);
    // Half the pen width is 1.25 px; 3 leaves room for rounding as well.
    constexpr int kReach = 3;
    EXPECT_GE(box->left, c.inside.left - kReach);
    EXPECT_LE(box->right, c.inside.right + kReach);
    EXPECT_GE(box->top, c.inside.top - kReach);
    EXPECT_LE(box->bottom, c.inside.bottom + kReach);
}

// The centre is at (50, 50) in each case. A half width of 20 across the level axis gives rows 30
// to 70. The half shapes use 30 in both directions, so each is half of a circle, and its box ends
// at the centre on the open side.
INSTANTIATE_TEST_SUITE_P(
    Shapes, EllipseBoxTest,
    ::testing::Values(
        // Whole ellipse on a level axis.
        EllipseCase{{20, 50}, {80, 50}, 20, false, {20, 30, 80, 70}},
        // Half on the end's side of a positive axis: right of the centre.
        EllipseCase{{20, 50}, {80, 50}, 30, true, {50, 20, 80, 80}},
        // A negative axis (end above start) keeps the half towards the end.
        EllipseCase{{50, 80}, {50, 20}, 30, true, {20, 20, 80, 50}}));

TEST(ShapeRendererTest, EllipsoidStaysInsideItsOutline)
{
    // A level axis of positive length and an upright one whose end is above its start, so both
    // signs of the length are covered.
    for (const auto& [start, end] : {std::pair{UPoint(20, 50), UPoint(80, 50)}, {UPoint(50, 80), UPoint(50, 20)}}) {
        EllipseGeometry geometry;
        geometry.SetAxis(start, end);
        geometry.SetWidth(20);
        geometry.Calculate();
        CEllipsoidRenderer renderer;
        givePens(renderer);
        renderer.SetGeometry(&geometry);
        // The axis is 60 px long, so the depth used is 30 and not 400.
        renderer.SetDepth(400); // reduced to half the axis
        DrawingProbe probe(100, 100);
        renderer.Draw(&probe.dc, false);
        const auto box = probe.drawnBox();
        ASSERT_TRUE(box);
        const bool level = start.y == end.y;
        // The half width of 20 counts across the axis: it limits the rows for the level axis and
        // the columns for the upright one.
        const RECT outline = level ? RECT{20, 30, 80, 70} : RECT{30, 20, 70, 80};
        EXPECT_GE(box->left, outline.left - 3);
        EXPECT_LE(box->right, outline.right + 3);
        EXPECT_GE(box->top, outline.top - 3);
        EXPECT_LE(box->bottom, outline.bottom + 3);
    }
}

TEST(ShapeRendererTest, CoincidentAxisDrawsNothing)
{
    EllipseGeometry geometry;
    // An axis without length has no direction, and neither pass may leave a mark, not even a dot
    // at (40, 40).
    geometry.SetAxis(UPoint(40, 40), UPoint(40, 40));
    geometry.Calculate();
    CEllipsoidRenderer ellipsoid;
    CEllipseRenderer ellipse;
    DrawingProbe probe(80, 80);
    // The cast gives both list entries the same pointer type, without which the loop's list could
    // not be deduced.
    for (CEllipseRenderer* renderer : {&ellipse, static_cast<CEllipseRenderer*>(&ellipsoid)}) {
        givePens(*renderer);
        renderer->SetGeometry(&geometry);
        renderer->Draw(&probe.dc, false);
        renderer->Draw(&probe.dc, true);
    }
    EXPECT_EQ(probe.drawnCount(), 0);
}

TEST(ShapeRendererTest, TraceNeedsTwoPointsAndClosesIntoATriangle)
{
    std::vector<UPoint> points{UPoint(10, 10)};
    CTraceRenderer renderer;
    givePens(renderer);
    // The renderer keeps a pointer to the vector, so the new points assigned further down are
    // drawn without another call to SetPoints.
    renderer.SetPoints(&points);
    DrawingProbe single(64, 64);
    renderer.Draw(&single.dc, false);
    EXPECT_EQ(single.drawnCount(), 0);

    points = {UPoint(10, 10), UPoint(50, 10), UPoint(10, 50)};
    // Pixels along the closing edge from (10, 50) back to (10, 10).
    auto closingEdge = [](const DrawingProbe& probe) {
        int n = 0;
        // Rows 16 to 43 stay 6 px away from both corners, so the ends of the two drawn edges are
        // not counted. The neighbouring columns are included because the pen is wider than one
        // pixel.
        for (int y = 16; y < 44; ++y)
            n += probe.drawn(10, y) || probe.drawn(9, y) || probe.drawn(11, y);
        return n;
    };
    DrawingProbe open(64, 64);
    renderer.Draw(&open.dc, false);
    EXPECT_EQ(closingEdge(open), 0);
    renderer.SetClosed(true);
    DrawingProbe closed(64, 64);
    renderer.Draw(&closed.dc, false);
    // The edge is dotted with wide gaps, so far fewer than the 28 rows tested can be hit.
    EXPECT_GT(closingEdge(closed), 5);
    EXPECT_GT(closed.drawnCount(), open.drawnCount());
}

} // namespace
