/*
 * Checks that boundary points are sorted by their angle around a centre, with ties in reverse
 * input order, and that the angle itself runs from 0 at +x through +y up to just under a full
 * turn.
 */
#include "Measurements/FollicleBoundaryOrder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

std::vector<std::pair<int, int>> followOrderXY(const std::vector<UPoint>& points)
{
    // Plain pairs compare directly and show their coordinates when an expectation fails.
    std::vector<std::pair<int, int>> xy;
    for (const UPoint& p : points)
        xy.emplace_back(p.x, p.y);
    return xy;
}

TEST(FollicleBoundaryOrder, OrdersByAngleLaterFirstAmongEquals)
{
    std::vector<UPoint> out = {UPoint(99, 99)}; // emptied first
    FollicleBoundaryOrder::SortXYInAngleSequence({UPoint(0, -1), UPoint(-1, 0), UPoint(0, 1), UPoint(1, 0)},
                                                 UPoint(0, 0), out);
    EXPECT_EQ(followOrderXY(out), (std::vector<std::pair<int, int>>{{1, 0}, {0, 1}, {-1, 0}, {0, -1}}));

    // (12, 14) and (14, 18) share an angle around (10, 10): the later first.
    // The centre itself has angle 0 and comes before the ray along +x only
    // because it is later.
    FollicleBoundaryOrder::SortXYInAngleSequence(
        {UPoint(12, 14), UPoint(20, 10), UPoint(14, 18), UPoint(10, 10), UPoint(12, 6)}, UPoint(10, 10), out);
    EXPECT_EQ(followOrderXY(out), (std::vector<std::pair<int, int>>{{10, 10}, {20, 10}, {14, 18}, {12, 14}, {12, 6}}));

    // The output still holds five points from the call before, so this also shows that empty input
    // clears it.
    FollicleBoundaryOrder::SortXYInAngleSequence({}, UPoint(0, 0), out);
    EXPECT_TRUE(out.empty());
}

TEST(FollicleBoundaryOrder, AnglesCoverTheFullTurn)
{
    const double pi = std::acos(-1.0);
    struct Case {
        double dx, dy, angle;
    };
    // The lower half plane gives angles above pi instead of negative ones, as (0,-1) with 3 pi / 2
    // shows, and the zero vector gives 0.
    for (const Case& c : {Case{1, 0, 0}, Case{1, 1, pi / 4}, Case{0, 1, pi / 2}, Case{-1, 1, 3 * pi / 4},
                          Case{-1, 0, pi}, Case{-1, -1, 5 * pi / 4}, Case{0, -1, 4.71238898038469},
                          Case{1, -1, 7 * pi / 4}, Case{0, 0, 0}})
        EXPECT_NEAR(FollicleBoundaryOrder::angleOf(c.dx, c.dy), c.angle, 1e-12) << c.dx << "," << c.dy;
}

} // namespace
