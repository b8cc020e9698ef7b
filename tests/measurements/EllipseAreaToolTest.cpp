/*
 * Drives the ellipse area tool through simulated clicks, moves and triggers and checks its
 * results, handles, drawing and replay. The tool first gets an axis, then a width step in which
 * the pointer sets half the length of the other axis, either directly or in fixed steps of
 * relative movement. Each fixture owns one rig, but the last pointer row of the relative mode sits
 * in a static member that outlives the rig, so it is reset before a new tool is driven.
 * EllipseWidth's geometry is also tested without a tool.
 */
#include "ToolRig.h"

#include "Measurements/CEllipseArea.h"
#include "Measurements/EllipseWidth.h"
#include "platformgui/DrawingProbe.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kEllipse = 17;
// Pi rounded to float and widened again, 3.1415927410125732, the same value that the circle test
// expects in the area to the last digits.
const double kPiF = static_cast<double>(3.14159265358979323846f);

// The perimeter as a sum of a million chords at equal parameter steps.
double perimeter(double a, double b)
{
    // Chords lie inside the curve, so the sum is slightly short, but by far less than the relative
    // 1e-5 it is compared at.
    constexpr int kSegments = 1000000;
    double sum = 0;
    double px = a;
    double py = 0;
    for (int i = 1; i <= kSegments; ++i) {
        const double t = 2 * M_PI * i / kSegments;
        const double x = a * std::cos(t);
        const double y = b * std::sin(t);
        sum += std::hypot(x - px, y - py);
        px = x;
        py = y;
    }
    return sum;
}

class EllipseAreaToolTest : public ::testing::Test {
protected:
    // Runs after the rig is built. With -1 no row is recorded, so the first relative move only
    // stores its row; a row left by an earlier test would turn that move into a width step.
    EllipseAreaToolTest() { CEllipseArea::s_lastWidthY = -1; }

    // Axis from a to b, then the trigger that starts the width step.
    void axis(UPoint a, UPoint b)
    {
        rig.click(a.x, a.y);
        rig.move(b.x, b.y);
        rig.trigger();
    }
    CEllipseArea& ellipse() { return rig.as<CEllipseArea>(); }

    ToolRig rig{kEllipse, 800, 600};
};

// The order of the handles counts too. For the axis (0,0) to (30,40) the midpoint is (15,20) and
// 50 px along the normal (0.8,-0.6) is (40,-30), which gives (55,-10) first and (-25,50) second.
TEST_F(EllipseAreaToolTest, WidthHandlesLieAcrossTheAxisMidpoint)
{
    struct Case {
        UPoint a, b, first, second;
    };
    for (const Case& c : {Case{{100, 100}, {100, 200}, {150, 150}, {50, 150}},
                          Case{{100, 100}, {200, 100}, {150, 150}, {150, 50}},
                          Case{{0, 0}, {30, 40}, {55, -10}, {-25, 50}}}) {
        UPoint first;
        UPoint second;
        EllipseWidth::Handles(c.a, c.b, 50.0f, first, second);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
    }
}

// The 100 px axis reads 10000 µm, so a pixel is 100 µm here. The width step never starts: the
// other axis comes from the initial half width of 50 px.
TEST_F(EllipseAreaToolTest, ACircleOfTenMillimetres)
{
    rig.click(100, 100);
    rig.move(200, 100);
    EXPECT_DOUBLE_EQ(*rig.result(L"AR", CValue::UNIT_UM2), 3.1415927410125732 * 5000.0 * 5000.0);
    EXPECT_NEAR(*rig.result(L"CIR"), 31415.66, 0.005);
    EXPECT_DOUBLE_EQ(*rig.result(L"SA"), 10000.0);
    EXPECT_DOUBLE_EQ(*rig.result(L"LA"), 10000.0);
    rig.move(300, 100); // 20 mm by 10 mm
    EXPECT_NEAR(*rig.result(L"CIR"), 48442.10, 0.005);
    EXPECT_DOUBLE_EQ(*rig.result(L"SA"), 10000.0);
    EXPECT_DOUBLE_EQ(*rig.result(L"LA"), 20000.0);
}

TEST_F(EllipseAreaToolTest, CircumferenceFallsJustShortOfTheTruePerimeter)
{
    for (int ratio = 1; ratio <= 20; ++ratio) {
        const double major = 1000.0 * ratio;
        const double expected = perimeter(major / 2, 500.0);
        // Both orders are tried because the two diameters arrive unsorted and must give the same
        // result.
        for (const auto& [d1, d2] : {std::pair{major, 1000.0}, {1000.0, major}}) {
            const double circumference = EllipseWidth::Circumference(d1, d2);
            EXPECT_LT(circumference, expected) << ratio;
            EXPECT_NEAR(circumference, expected, expected * 1e-5) << ratio;
        }
    }
}

// Each axis is scaled by component before its length is taken: (80,60) px gives hypot(8000,9000),
// about 12042 µm, and the 80 px width gives hypot(4800,9600), about 10733 µm.
TEST_F(EllipseAreaToolTest, TiltedEllipseOnUnequalPixelsMeasuresBothAxes)
{
    rig.pixels(100, 150);
    axis({100, 100}, {180, 160});
    rig.direct(true);
    rig.move(164, 98); // 40 px from the midpoint (140, 130) along the normal (0.6, -0.8)
    ASSERT_NEAR(ellipse().GetHalfWidth(), 40.0, 1e-4);
    const double w = ellipse().GetHalfWidth();
    const double nx = 0.6;
    const double ny = -0.8;
    const double d1 = std::hypot(80 * 100.0, 60 * 150.0);
    const double d2 = std::hypot(2 * w * nx * 100.0, 2 * w * ny * 150.0);
    EXPECT_NEAR(*rig.result(L"AR", CValue::UNIT_UM2), kPiF * d1 * d2 / 4, kPiF * d1 * d2 / 4 * 1e-6);
    EXPECT_NEAR(*rig.result(L"LA"), std::max(d1, d2), 1e-2);
    EXPECT_NEAR(*rig.result(L"SA"), std::min(d1, d2), 1e-2);
}

// The distance is to the endless line, not the segment: (130,500) lies far beyond the end
// (100,200) and still gives 30. Pointers on the line or 1 px off it give the floor of 5.
TEST_F(EllipseAreaToolTest, DirectWidthIsTheDistanceToTheAxisLineNeverBelowFive)
{
    struct Case {
        UPoint a, b, pointer;
        float width;
    };
    for (const Case& c : {Case{{100, 100}, {100, 200}, {130, 500}, 30.0f},
                          Case{{100, 100}, {200, 100}, {0, 60}, 40.0f},
                          Case{{0, 0}, {30, 40}, {40, -30}, 50.0f},
                          Case{{0, 0}, {30, 40}, {33, 44}, 5.0f},
                          Case{{100, 100}, {100, 200}, {101, 150}, 5.0f}}) {
        EXPECT_NEAR(EllipseWidth::FromPointer(c.a, c.b, c.pointer), c.width, 1e-4);
    }
}

TEST_F(EllipseAreaToolTest, TriggersCycleTheAxisEndsAndTheWidth)
{
    rig.click(100, 300);
    EXPECT_EQ(rig.active(), 1);
    rig.move(300, 300);
    rig.finish();
    EXPECT_FALSE(rig.tool().IsComplete()); // no width step yet
    EXPECT_EQ(rig.active(), 1);
    rig.trigger();
    EXPECT_TRUE(ellipse().IsWidthMode());
    EXPECT_EQ(rig.active(), -1);
    EXPECT_TRUE(rig.tool().IsComplete());
    EXPECT_EQ(rig.warp(), UPoint(200, 300)); // relative pointing: the pointer goes to the centre
    rig.trigger();
    EXPECT_FALSE(ellipse().IsWidthMode());
    EXPECT_EQ(rig.active(), 0);
    rig.trigger();
    EXPECT_EQ(rig.active(), 1);
    rig.trigger();
    rig.finish();
    EXPECT_FALSE(ellipse().IsWidthMode());
    EXPECT_EQ(rig.active(), -1);
}

TEST_F(EllipseAreaToolTest, RelativeWidthStepsByThreeAndKeepsThePointerOffTheEdges)
{
    axis({100, 300}, {300, 300});
    rig.move(200, 300); // the first movement only records its row
    EXPECT_FLOAT_EQ(ellipse().GetHalfWidth(), 50.0f);
    EXPECT_EQ(CEllipseArea::s_lastWidthY, 300);
    rig.move(200, 290);
    EXPECT_FLOAT_EQ(ellipse().GetHalfWidth(), 53.0f);
    EXPECT_FALSE(rig.warp());
    rig.move(200, 20); // near the top: widens, and the pointer jumps to the bottom
    EXPECT_FLOAT_EQ(ellipse().GetHalfWidth(), 56.0f);
    EXPECT_EQ(rig.warp(), UPoint(200, 560));
    EXPECT_EQ(CEllipseArea::s_lastWidthY, 20);
    // The row kept is the one before the jump, 20, so arriving at 560 counts as a downward move
    // and narrows by 3.
    rig.move(200, 560);
    EXPECT_FLOAT_EQ(ellipse().GetHalfWidth(), 53.0f);
    rig.move(790, 580); // right and bottom edges both warp
    EXPECT_EQ(rig.warp(), UPoint(40, 40));
    rig.move(10, 590);
    EXPECT_EQ(rig.warp(), UPoint(760, 40));
    // At least nineteen of these moves go down. Their 57 px exceed the way from any width reached
    // here to the floor of 5.
    for (int y = 500; y < 600; y += 5)
        rig.move(300, y);
    EXPECT_FLOAT_EQ(ellipse().GetHalfWidth(), 5.0f);
}

TEST_F(EllipseAreaToolTest, FinishedToolTakesAWidthHandleUnderADirectPointer)
{
    axis({100, 300}, {300, 300});
    rig.finish();
    ASSERT_EQ(rig.active(), -1);
    rig.direct(true);
    // The half width is 50, so a handle lies at (200,350), 2 px from the pointer.
    EXPECT_NEAR(rig.tool().GetNearestCaliperDistance(UPoint(200, 352)), 2.0, 1e-9);
    rig.move(200, 352);
    rig.trigger();
    EXPECT_TRUE(ellipse().IsWidthMode());
    rig.move(200, 380);
    EXPECT_FLOAT_EQ(ellipse().GetHalfWidth(), 80.0f);
    rig.finish();
    // Ten pixels from the first axis end, so this trigger takes end 0 instead of a width handle.
    rig.move(110, 300);
    rig.trigger();
    EXPECT_FALSE(ellipse().IsWidthMode());
    EXPECT_EQ(rig.active(), 0);
}

// The width is recorded under a direct pointer, while the replaying rig is not switched to one.
// Steps of 3 from 50 cannot hit every target, hence the tolerance of 3.
TEST_F(EllipseAreaToolTest, ReplayedActionsRebuildTheWidthWithRelativePointing)
{
    for (const float target : {20.0f, 50.0f, 95.0f}) {
        ToolRig recorded{kEllipse, 800, 600};
        CEllipseArea::s_lastWidthY = -1;
        recorded.click(100, 300);
        recorded.move(300, 300);
        recorded.trigger();
        recorded.direct(true);
        recorded.move(200, static_cast<int>(300 - target));
        recorded.finish();
        ASSERT_FLOAT_EQ(recorded.as<CEllipseArea>().GetHalfWidth(), target);

        ToolRig replay{kEllipse, 800, 600};
        CEllipseArea::s_lastWidthY = -1;
        recorded.replayInto(replay);
        EXPECT_EQ(replay.calipers(), recorded.calipers());
        EXPECT_NEAR(replay.as<CEllipseArea>().GetHalfWidth(), target, 3.0) << target;
        EXPECT_TRUE(replay.tool().IsComplete());
    }
}

TEST_F(EllipseAreaToolTest, OutlineFollowsTheAnalyticEllipse)
{
    axis({60, 100}, {260, 100});
    // Only records the row, so the half width stays 50 and the ellipse is 100 by 50 around
    // (160,100).
    rig.move(160, 100);
    DrawingProbe probe(320, 200, RGB(0, 0, 0));
    rig.tool().Draw(&probe.dc, false);
    int checked = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            if (!probe.drawn(x, y) || std::hypot(x - 60, y - 100) < 10 || std::hypot(x - 260, y - 100) < 10)
                continue;
            // Distance to the ellipse (a 100, b 50) along the ray from the centre.
            const double dx = x + 0.5 - 160;
            const double dy = y + 0.5 - 100;
            const double r = std::hypot(dx, dy);
            const double onEllipse = 1 / std::sqrt(dx * dx / (r * r * 100 * 100) + dy * dy / (r * r * 50 * 50));
            // The pen is 2.5 px wide.
            EXPECT_LT(std::fabs(r - onEllipse), 1.5 + 1.25) << x << "," << y;
            ++checked;
        }
    }
    // Keeps the loop from passing when hardly anything was drawn.
    EXPECT_GT(checked, 300); // a dashed pen
    // A ground that is not black, so the black strokes of the erasing draw can be counted.
    DrawingProbe erased(320, 200, RGB(9, 9, 9));
    rig.tool().Draw(&erased.dc, true);
    EXPECT_EQ(erased.count(0xFFFF00), 0);
    EXPECT_GT(erased.count(RGB(0, 0, 0)), 400);
}

} // namespace
