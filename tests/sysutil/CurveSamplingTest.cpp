/*
 * Checks the sampled heights of the curve classes and the points of the cardinal spline against
 * worked values. The two-piece curve is probed at single positions and through its average over
 * eleven neighbouring ones. The gain curve and the spline fill a vector that the caller passes in,
 * replacing what it held, and are compared with tables, with flat or straight input and with
 * counts too small to give output.
 */
#include "sysutil/CardinalSpline.h"
#include "sysutil/UCurve.h"
#include "sysutil/UGainCurve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Exposes the single-position height.
class ProbeCurve : public UCurve {
public:
    using UCurve::GetHeightNoAvg;
    using UCurve::UCurve;
};

}  // namespace

TEST(CurveSampling, TwoPieceCurveHeights)
{
    const ProbeCurve peak(0, 100, 0, 50);
    // The height is 100 at the knee, halfway across 320, and falls in a straight line to 0 at both
    // ends, so 80 and 240 give 50.
    EXPECT_DOUBLE_EQ(peak.GetHeightNoAvg(320, 100, 160), 100.0);
    EXPECT_DOUBLE_EQ(peak.GetHeightNoAvg(320, 100, 80), 50.0);
    EXPECT_DOUBLE_EQ(peak.GetHeightNoAvg(320, 100, 240), 50.0);
    // Averaged over 160 +- k * 10: 912.5 / 11.
    EXPECT_DOUBLE_EQ(peak.GetHeightAtX(320, 100, 160), 912.5 / 11);
    // Beyond the ends the straight pieces continue: at x = -50 .. 50 the
    // heights are -31.25 .. 31.25, averaging to 0.
    EXPECT_NEAR(peak.GetHeightAtX(320, 100, 0), 0.0, 1e-12);

    // With the knee at 0 the knee level holds up to x = 0, then a straight line.
    const ProbeCurve kneeAtStart(10, 40, 80, 0);
    // Start level 10 does not show: at x = 0 and left of it the height is 40, then it climbs by 40
    // over 200, which gives 60 at x = 100.
    EXPECT_DOUBLE_EQ(kneeAtStart.GetHeightNoAvg(200, 100, 0), 40.0);
    EXPECT_DOUBLE_EQ(kneeAtStart.GetHeightNoAvg(200, 100, -5), 40.0);
    EXPECT_DOUBLE_EQ(kneeAtStart.GetHeightNoAvg(200, 100, 100), 60.0);
    EXPECT_DOUBLE_EQ(kneeAtStart.GetHeightNoAvg(200, 100, 200), 80.0);

    const ProbeCurve kneeAtEnd(0, 50, 90, 100);
    // The knee lies at x = 200; past it the height stays at 50 and end level 90 is not used.
    EXPECT_DOUBLE_EQ(kneeAtEnd.GetHeightNoAvg(200, 100, 250), 50.0);
    // Levels are truncated to integers first: 33 % of 50 is 16.
    const ProbeCurve flat(33, 33, 33, 50);
    EXPECT_DOUBLE_EQ(flat.GetHeightAtX(10, 50, 5), 16.0);
}

TEST(CurveSampling, GainCurveMatchesIndependentComputation)
{
    UGainCurve gain;
    gain.points = {0, 40, 80, 255, 200, 100, 50, 10};
    std::vector<double> values{1, 2, 3};
    gain.Interpolate(values, 0, 100, 20);
    // From a separate evaluation of the same Hermite chain.
    const std::vector<double> expected{
        0.0, 5.491679643003717, 10.979117896551243, 16.407720588235293, 19.41960784313725,
        23.728553921568622, 36.49705882352943, 63.67438725490194, 91.19999999999999, 101.82095588235293,
        95.95588235294116, 83.48541666666667, 71.40392156862748, 56.5109068627451, 42.422549019607864,
        32.84313725490198, 26.22745098039216, 20.47647058823528, 14.623199275254226, 9.176952281688152};
    // Point 255 maps to 100, yet the tenth value is 101.8: the curve may overshoot its points and
    // is not clamped to the range.
    ASSERT_EQ(values.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(values[i], expected[i], 1e-9) << i;

    // Fewer positions than segments: the parameter runs past 1.
    gain.Interpolate(values, -20, 60, 5);
    const std::vector<double> few{-20.0, -4.464313725490198, 52.959999999999965, 38.99294117647059,
                                  8.661960784313692};
    ASSERT_EQ(values.size(), few.size());
    for (std::size_t i = 0; i < few.size(); ++i)
        EXPECT_NEAR(values[i], few[i], 1e-9) << i;
}

TEST(CurveSampling, FlatGainCurves)
{
    std::vector<double> values;
    UGainCurve(51).Interpolate(values, 10, 60, 64);
    ASSERT_EQ(values.size(), 64u);
    // Level 51 of 255 is a fifth of the range 10 to 60, so each value is 20.
    for (double v : values)
        EXPECT_NEAR(v, 10 + 51 * 50 / 255.0, 1e-12);

    UGainCurve(255).Interpolate(values, 0, 100, 33);
    ASSERT_EQ(values.size(), 33u);
    for (double v : values)
        EXPECT_NEAR(v, 100.0, 1e-12);

    // A count of zero or below gives an empty result, and the 33 values from before are discarded.
    UGainCurve(255).Interpolate(values, 0, 100, 0);
    EXPECT_TRUE(values.empty());
    UGainCurve(255).Interpolate(values, 0, 100, -3);
    EXPECT_TRUE(values.empty());
}

TEST(CurveSampling, SplineMatchesIndependentComputation)
{
    const std::vector<UPoint> points{{0, 0}, {10, 40}, {50, 60}, {90, 20}, {120, -10}, {130, -50}};
    std::vector<UPoint> out;
    // The outer points (0, 0) and (130, -50) shape the curve but are not reached. Each of the
    // three segments between the others ends on its own point, and the longest, from (50, 60) to
    // (90, 20), gets five of the twelve points.
    ASSERT_EQ(CardinalSpline::Interpolate(points.data(), 6, 0.5f, out, 12), 12u);
    const std::vector<UPoint> expected{{18, 47}, {28, 55}, {40, 59}, {50, 60}, {58, 55},  {66, 48},
                                       {74, 38}, {82, 28}, {90, 20}, {100, 10}, {111, 0}, {120, -10}};
    EXPECT_EQ(out, expected);
}

TEST(CurveSampling, SplineShapeAndLimits)
{
    const std::vector<UPoint> four{{0, 0}, {10, 10}, {30, 0}, {40, 20}};
    std::vector<UPoint> out{{1, 1}};
    ASSERT_EQ(CardinalSpline::Interpolate(four.data(), 4, 0.5f, out, 9), 9u);
    // There is one segment, from (10, 10) to (30, 0): the output holds its end but not its start.
    EXPECT_EQ(out.back(), UPoint(30, 0));
    EXPECT_EQ(std::count(out.begin(), out.end(), UPoint(10, 10)), 0);

    // Evenly spaced collinear points: every output point lies on the line.
    std::vector<UPoint> line;
    for (int i = 0; i < 7; ++i)
        line.emplace_back(10 * i, 20 * i);
    ASSERT_EQ(CardinalSpline::Interpolate(line.data(), 7, 0.5f, out, 40), 40u);
    for (const UPoint& p : out) {
        EXPECT_GE(p.x, 10);
        EXPECT_LE(p.x, 50);
        // Coordinates are whole numbers, and an x off by 1 already moves 2 * p.x by 2.
        EXPECT_NEAR(p.y, 2 * p.x, 2) << p.x;
    }
    EXPECT_EQ(out.back(), UPoint(50, 100));

    // Three points have no inner segment to draw, and a count of 3 is refused too; in both cases
    // the vector ends up empty.
    EXPECT_EQ(CardinalSpline::Interpolate(four.data(), 3, 0.5f, out, 9), 0u);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(CardinalSpline::Interpolate(four.data(), 4, 0.5f, out, 3), 0u);
    EXPECT_TRUE(out.empty());

    // Coincident points leave the tangents undefined: no points.
    const std::vector<UPoint> stuck{{5, 5}, {5, 5}, {5, 5}, {5, 5}, {9, 9}};
    out.assign(3, UPoint(1, 1));
    EXPECT_EQ(CardinalSpline::Interpolate(stuck.data(), 5, 0.5f, out, 10), 0u);
    EXPECT_TRUE(out.empty());
}
