/*
 * Drives the two angle tools through a ToolRig and checks the angle they compute, when they
 * publish it and how their calipers and lines behave. Two tests call CalcAngle directly, comparing
 * it with atan2 and with cosines that round past 1. The others place calipers by triggers and
 * moves, then read the published result, the active caliper or the drawn pixels. Each rig carries
 * its calipers from step to step, so the order of triggers, moves, undo and finish matters.
 */
#include "ToolRig.h"

#include "Measurements/C2LineAngle.h"
#include "Measurements/C3PointAngle.h"
#include "platformgui/DrawingProbe.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

constexpr int kThreePoint = 39;
constexpr int kTwoLine = 40;

double Degrees(double radians)
{
    return radians * 180.0 / M_PI;
}

// Places the calipers one by one the way the operator does.
void Place(ToolRig& rig, const std::vector<UPoint>& points)
{
    // A new rig already has a caliper to move, so n points take n - 1 triggers, and the last
    // caliper is still active on return.
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0)
            rig.trigger();
        rig.move(points[i].x, points[i].y);
    }
}

// Empty while the tool publishes no angle; callers use value_or(-1), which no expected angle comes
// near, so a missing result fails the comparison.
std::optional<double> Theta(const ToolRig& rig)
{
    return rig.result(L"THE", CValue::UNIT_DEG);
}

TEST(AngleToolTest, AngleBetweenDirectionsMatchesAtan2)
{
    ToolRig rig(kTwoLine);
    const C2LineAngle& tool = rig.as<C2LineAngle>();
    // The fixed seed repeats the same pairs on every run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> coordinate(-500, 500);
    for (int i = 0; i < 200; ++i) {
        const UPoint u(coordinate(random), coordinate(random));
        const UPoint w(coordinate(random), coordinate(random));
        if ((u.x == 0 && u.y == 0) || (w.x == 0 && w.y == 0))
            continue;
        // atan2 of cross and dot product gives a signed angle, and abs folds it to 0 to 180: u =
        // (1, 0), w = (0, -1) gives -90, hence 90.
        const double expected = Degrees(std::abs(std::atan2(double(u.x) * w.y - double(u.y) * w.x,
                                                            double(u.x) * w.x + double(u.y) * w.y)));
        // The two lines start at different points, so the angle must depend on their directions
        // alone.
        const CValue angle = tool.CalcAngle(UPoint(3, 4), UPoint(3 + u.x, 4 + u.y), UPoint(-2, 9),
                                            UPoint(-2 + w.x, 9 + w.y));
        EXPECT_EQ(angle.getUnit(), CValue::UNIT_DEG);
        EXPECT_NEAR(angle.getValue(), expected, 1e-4) << u.x << "," << u.y << " " << w.x << "," << w.y;
    }
    // A line of no length has no direction; the angle is then exactly 0.
    EXPECT_EQ(tool.CalcAngle(UPoint(5, 5), UPoint(5, 5), UPoint(0, 0), UPoint(1, 0)).getValue(), 0.0);
}

TEST(AngleToolTest, ParallelDirectionsWhoseCosineRoundsPastOneGiveZeroNotNan)
{
    ToolRig rig(kTwoLine);
    const C2LineAngle& tool = rig.as<C2LineAngle>();
    // Look for a pair that the plain quotient carries beyond 1.
    bool found = false;
    for (int a = 1; a < 400 && !found; ++a) {
        for (int b = 1; b < 50 && !found; ++b) {
            for (int k = 2; k < 40 && !found; ++k) {
                const double ux = a, uy = b, wx = double(k) * a, wy = double(k) * b;
                // For parallel vectors this is 1 exactly, but rounding can carry it just above,
                // where acos gives NaN.
                const double cosine =
                    (ux * wx + uy * wy) / (std::sqrt(ux * ux + uy * uy) * std::sqrt(wx * wx + wy * wy));
                if (cosine <= 1.0)
                    continue;
                found = true;
                const CValue angle = tool.CalcAngle(UPoint(0, 0), UPoint(a, b), UPoint(0, 0), UPoint(k * a, k * b));
                EXPECT_FALSE(std::isnan(angle.getValue()));
                EXPECT_EQ(angle.getValue(), 0.0);
                const CValue opposite =
                    tool.CalcAngle(UPoint(0, 0), UPoint(a, b), UPoint(0, 0), UPoint(-k * a, -k * b));
                EXPECT_NEAR(opposite.getValue(), 180.0, 1e-4);
            }
        }
    }
    // Without a pair found, the checks in the loop would never have run and the test would pass
    // empty.
    ASSERT_TRUE(found);
}

TEST(AngleToolTest, ResultsOfBothTools)
{
    struct Case {
        int type;
        std::vector<UPoint> calipers;
        double theta;
    };
    // Directions (10, 0) and (-10, 1) are 174.29° apart; the two-line tool gives 180 - 174.29 =
    // 5.71, which is atan2(1, 10).
    const double obtuse = Degrees(std::atan2(1.0, 10.0));
    for (const Case& c : std::vector<Case>{
             {kTwoLine, {{100, 100}, {110, 100}, {100, 100}, {90, 101}}, obtuse}, // 174.29° folded
             {kTwoLine, {{100, 100}, {150, 100}, {120, 80}, {120, 160}}, 90.0},
             {kTwoLine, {{100, 100}, {150, 100}, {100, 150}, {150, 150}}, 0.0},
             {kThreePoint, {{110, 100}, {100, 100}, {90, 100}}, 180.0},
             {kThreePoint, {{110, 100}, {100, 100}, {100, 110}}, 90.0},
             {kThreePoint, {{100, 100}, {100, 100}, {90, 130}}, 0.0}, // caliper 0 on the vertex
         }) {
        ToolRig rig(c.type);
        Place(rig, c.calipers);
        EXPECT_NEAR(Theta(rig).value_or(-1), c.theta, 1e-4) << c.type << " " << c.theta;
    }
    EXPECT_NEAR(obtuse, 5.71, 0.005);
}

TEST(AngleToolTest, PublishedOnlyOnceAllCalipersExistAndWithdrawnByUndo)
{
    ToolRig rig(kTwoLine);
    Place(rig, {{100, 100}, {150, 100}, {120, 80}});
    EXPECT_FALSE(Theta(rig));
    EXPECT_FALSE(rig.tool().IsComplete());
    rig.trigger();
    rig.move(120, 160);
    EXPECT_TRUE(rig.tool().IsComplete());
    EXPECT_NEAR(Theta(rig).value_or(-1), 90.0, 1e-4);

    // Triggers cycle from the active caliper: 3 → 0 → 1 → 2 → 3.
    EXPECT_EQ(rig.active(), 3);
    // Six triggers from caliper 3 leave caliper 1 active, so the undo below cannot pass by merely
    // removing the active one.
    for (const int next : {0, 1, 2, 3, 0, 1}) {
        rig.trigger();
        EXPECT_EQ(rig.active(), next);
    }
    // Undo takes the last caliper whichever is active.
    ASSERT_TRUE(rig.goBack());
    ASSERT_EQ(rig.calipers().size(), 3u);
    // Cycling through the calipers without a move has left this one where it was placed.
    EXPECT_EQ(rig.calipers()[2], UPoint(120, 80));
    EXPECT_EQ(rig.active(), 2);
    EXPECT_FALSE(Theta(rig));

    ToolRig single(kThreePoint);
    single.move(10, 10);
    // The only caliper cannot be undone.
    EXPECT_FALSE(single.goBack());
}

TEST(AngleToolTest, AfterFinishATriggerTakesTheNearestCaliper)
{
    ToolRig rig(kThreePoint);
    Place(rig, {{110, 100}, {100, 100}, {100, 150}});
    rig.finish();
    EXPECT_EQ(rig.active(), -1);
    EXPECT_FALSE(rig.goBack());
    // About 2.2 px from caliper 1 at (100, 100), but 9.2 from caliper 0 and 48 from caliper 2.
    rig.move(101, 102);
    rig.trigger();
    EXPECT_EQ(rig.active(), 1);
}

TEST(AngleToolTest, LinesReachOutToTheirCrossingUnlessParallel)
{
    struct Case {
        std::vector<UPoint> calipers;
        // In the first two cases the lines cross at (50, 100). Both points lie 40 px from their
        // line's low end, a multiple of the dot spacing, so a dot falls on them.
        UPoint beyond1; // on line 1 between its calipers and the crossing
        UPoint beyond2;
        bool extended;
    };
    // Dots every 10 px from the low end at 100 µm pixels.
    for (const Case& c : std::vector<Case>{
             {{{100, 100}, {150, 100}, {50, 150}, {50, 200}}, {60, 100}, {50, 110}, true},
             {{{150, 100}, {100, 100}, {50, 200}, {50, 150}}, {60, 100}, {50, 110}, true},
             {{{100, 100}, {150, 100}, {100, 150}, {150, 150}}, {60, 100}, {60, 150}, false},
         }) {
        ToolRig rig(kTwoLine);
        Place(rig, c.calipers);
        DrawingProbe probe(300, 300, RGB(0, 0, 0));
        rig.tool().Draw(&probe.dc, false);
        EXPECT_EQ(probe.drawn(c.beyond1.x, c.beyond1.y), c.extended);
        EXPECT_EQ(probe.drawn(c.beyond2.x, c.beyond2.y), c.extended);
        EXPECT_TRUE(probe.drawn(120, c.calipers[0].y)); // within line 1 always
    }
}

} // namespace
