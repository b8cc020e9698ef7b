/*
 * Compares two ways of measuring an outline in pixels: building a region and adding up its
 * rectangles, and the direct counts CountPolygonPixels and CountPathPixels. Polygons go to both as
 * point lists, while paths are first recorded in a device context that both then read. Fixed
 * shapes cover edge cases, some with counts known by hand, and random polygons widen the search. A
 * mismatch means that a measured area would change with the method.
 */
#include "platform/gui/CDC.h"
#include "platform/gui/CRgn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

// The pixel counts must stay exactly those of the regions built from the same
// outlines: a measured area in a report may not drift when the count changes
// how it is made.
namespace {

using Figure = std::vector<POINT>;

std::int64_t regionPixels(const CRgn& region)
{
    std::int64_t pixels = 0;
    // The sum is the area because the rectangles of a region do not overlap. Right and bottom are
    // exclusive, so the differences are the width and height.
    for (const RECT& r : region.GetRects())
        pixels += std::int64_t{r.right - r.left} * (r.bottom - r.top);
    return pixels;
}

std::int64_t polygonRegionPixels(const Figure& figure)
{
    // The result of the call is not checked: for outlines without area the fixed cases expect the
    // region to count as 0.
    CRgn region;
    region.CreatePolygonRgn(figure.data(), static_cast<int>(figure.size()));
    return regionPixels(region);
}

std::int64_t polygonCount(const Figure& figure)
{
    return CRgn::CountPolygonPixels(figure.data(), static_cast<int>(figure.size()));
}

// Walks once round the centre, with even points at the outer radius and odd ones at the inner.
// With equal radii, as in the five-point case, the points all lie on one circle.
Figure regularStar(int points, double outer, double inner, double cx, double cy)
{
    Figure figure;
    for (int i = 0; i < points; ++i) {
        const double angle = 2 * M_PI * i / points;
        const double radius = i % 2 ? inner : outer;
        // Rounded to the nearest pixel, since outlines have whole-number coordinates; with 2500
        // points, neighbours end up close together.
        figure.push_back(POINT{static_cast<int>(std::lround(cx + radius * std::cos(angle))),
                               static_cast<int>(std::lround(cy + radius * std::sin(angle)))});
    }
    return figure;
}

// Draws each figure as its own closed figure of one path.
void drawPath(CDC& dc, const std::vector<Figure>& figures)
{
    // Starts a new path, so the figures added here are the ones counted afterwards.
    dc.BeginPath();
    for (const Figure& figure : figures) {
        // An empty figure has no front() to move to.
        if (figure.empty())
            continue;
        dc.MoveTo(figure.front().x, figure.front().y);
        // Starts at 1 because MoveTo has already placed point 0; CloseFigure adds the edge from
        // the last point back to it.
        for (std::size_t i = 1; i < figure.size(); ++i)
            dc.LineTo(figure[i].x, figure[i].y);
        dc.CloseFigure();
    }
    dc.EndPath();
}

// The path has to survive this call: the curve test builds the region first and then counts the
// same path.
std::int64_t pathRegionPixels(CDC& dc)
{
    CRgn region;
    region.CreateFromPath(&dc);
    return regionPixels(region);
}

struct PolygonCase {
    const char* name;
    Figure figure;
    std::int64_t pixels; // -1 where only the region's count is known
};

TEST(RegionPixelCountTest, PolygonCountsEqualTheRegionsOfTheSameOutline)
{
    // Right and bottom edges are left out, so a square from 0 to 10 has 100 pixels. Overlaps
    // follow the even-odd rule: the loops cover x 0 to 30 over 10 rows, but the stretch from 10 to
    // 20 is enclosed twice and drops out, leaving 200 and not 300.
    const std::vector<PolygonCase> cases{
        {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 100},
        {"square closed twice", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 100},
        {"square counter-clockwise", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, 100},
        {"rectangle off the origin", {{-7, 3}, {93, 3}, {93, 53}, {-7, 53}}, 5000},
        {"right triangle", {{10, 20}, {110, 20}, {10, 70}}, -1},
        {"thin sliver", {{0, 0}, {300, 1}, {0, 2}}, -1},
        {"steep sliver", {{0, 0}, {1, 300}, {2, 0}}, -1},
        {"concave arrow", {{0, 0}, {40, 20}, {0, 40}, {15, 20}}, -1},
        {"comb", {{0, 0}, {5, 30}, {10, 0}, {15, 30}, {20, 0}, {25, 30}, {30, 0}, {30, 40}, {0, 40}}, -1},
        {"bow tie", {{0, 0}, {20, 20}, {20, 0}, {0, 20}}, -1},
        {"overlapping loops", {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 0}, {30, 0}, {30, 10}, {0, 10}}, 200},
        {"pentagram", regularStar(5, 60, 60, 100, 100), -1},
        {"one pixel", {{5, 5}, {6, 5}, {6, 6}, {5, 6}}, 1},
        {"one-pixel diamond", {{5, 4}, {6, 5}, {5, 6}, {4, 5}}, -1},
        {"collinear", {{0, 0}, {10, 10}, {20, 20}}, 0},
        {"zero width", {{3, 0}, {3, 50}, {3, 20}}, 0},
        {"zero height", {{0, 3}, {50, 3}, {20, 3}}, 0},
        {"all one point", {{4, 4}, {4, 4}, {4, 4}, {4, 4}}, 0},
        {"two points", {{0, 0}, {10, 10}}, 0},
        {"one point", {{1, 1}}, 0},
        {"nothing", {}, 0},
        {"repeated vertices", {{0, 0}, {0, 0}, {30, 5}, {30, 5}, {10, 40}, {0, 0}}, -1},
        {"trace of a whole zone", regularStar(300, 370, 250, 512, 384), -1},
        {"spiky trace", regularStar(2500, 350, 250, 512, 384), -1},
        // Boxes too large for a bitmap of one bit a pixel are counted row by row.
        {"far apart vertices", {{-3000, -2000}, {3000, -1900}, {100, 2500}}, -1},
        {"very wide", {{0, 0}, {6000000, 3}, {-1000, 7}}, -1},
    };
    for (const PolygonCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The region is the reference for the direct count; where a number is known by hand, the
        // region is checked against it too, so the two cannot agree on a wrong value.
        const std::int64_t expected = polygonRegionPixels(c.figure);
        EXPECT_EQ(polygonCount(c.figure), expected);
        if (c.pixels >= 0) {
            EXPECT_EQ(expected, c.pixels);
        }
    }
}

TEST(RegionPixelCountTest, RandomPolygonsCountLikeTheirRegions)
{
    // A fixed seed gives the same polygons on each run with the same standard library, so the span
    // and case number in a failure message are enough to find the figure again.
    std::mt19937 random(79);
    // Small spans give many shared vertices and rows; regions of large
    // random outlines are slow to build, so fewer of those.
    for (const auto& [span, count] : {std::pair{4, 1500}, {12, 1500}, {200, 400}, {3000, 10}}) {
        // The range runs from -span / 2 to span: for span 4 that is -2 to 4, just 49 different
        // points for up to 12 vertices, so repeats and crossings are frequent. Negative values are
        // included in each span.
        std::uniform_int_distribution<int> coordinate(-span / 2, span);
        std::uniform_int_distribution<int> size(3, 12);
        for (int i = 0; i < count; ++i) {
            Figure figure(static_cast<std::size_t>(size(random)));
            for (POINT& p : figure)
                p = POINT{coordinate(random), coordinate(random)};
            ASSERT_EQ(polygonCount(figure), polygonRegionPixels(figure)) << "span " << span << " case " << i;
        }
    }
}

TEST(RegionPixelCountTest, PathCountsUniteTheFiguresLikeTheRegion)
{
    // Both squares cover 40 * 40 = 1600 pixels and share 20 * 20 = 400, so together they count
    // 1600 + 1600 - 400 = 2800.
    const Figure square{{0, 0}, {40, 0}, {40, 40}, {0, 40}};
    const Figure shifted{{20, 20}, {60, 20}, {60, 60}, {20, 60}};
    const Figure bowTie{{0, 0}, {30, 30}, {30, 0}, {0, 30}};
    // Millions of columns but just a few rows, like the very wide polygon above.
    const Figure wide{{0, 0}, {3000000, 2}, {0, 5}};
    const Figure wideAcross{{-1500000, 1}, {1500000, 3}, {-1500000, 6}};
    const std::vector<std::pair<const char*, std::vector<Figure>>> cases{
        {"one figure", {square}},
        {"overlapping figures count their overlap once", {square, shifted}},
        {"a figure inside another", {square, {{10, 10}, {20, 10}, {20, 20}, {10, 20}}}},
        {"self-crossing figure with a square", {bowTie, shifted}},
        {"degenerate figure beside a square", {square, {{100, 100}, {120, 120}}}},
        {"wide overlapping figures", {wide, wideAcross}},
    };
    for (const auto& [name, figures] : cases) {
        SCOPED_TRACE(name);
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        drawPath(dc, figures);
        // Both calls read the same recorded path, and C++ does not fix which argument is evaluated
        // first, so neither may use the path up.
        EXPECT_EQ(CRgn::CountPathPixels(&dc), pathRegionPixels(dc));
    }
    // A null device context counts as no pixels.
    EXPECT_EQ(CRgn::CountPathPixels(nullptr), 0);
}

TEST(RegionPixelCountTest, CurvedPathCountsLikeItsRegion)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.BeginPath();
    dc.MoveTo(10, 100);
    // Two cubic curves of three points each, starting from the current position (10, 100): the
    // first arches over to (190, 100), the second returns below to the start.
    const POINT curve[] = {{10, 0}, {190, 0}, {190, 100}, {190, 200}, {10, 200}, {10, 100}};
    dc.PolyBezierTo(curve, 6);
    dc.CloseFigure();
    dc.EndPath();
    const std::int64_t pixels = pathRegionPixels(dc);
    // Each arch covers about 0.6 * 180 * 100 = 10800 pixels, some 21600 in all. The lower limit
    // keeps two empty results from passing as equal.
    EXPECT_GT(pixels, 10000);
    EXPECT_EQ(CRgn::CountPathPixels(&dc), pixels);
}

} // namespace
