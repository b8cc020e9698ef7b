// Point grids imaged through the SDK on each shipped probe, in B and in
// compound, at three picture depths: every point under the array is drawn
// where the board puts it, from the first element to the last, so a line
// is drawn where it was fired and the picture spans the whole array.
#include "CompoundImaging.h"

#include "lumbo-image/DisplayGeometry.h"
#include "lumbo-image/PhantomPoint.h"
#include "lumbo-image/ProbeGeometry.h"
#include "lumbo-image/SdkStart.h"
#include "lumbo/lumbo.h"
#include "simulators/PciSimulatedBoardFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using lumbo_image::GreyImage;

struct ShippedProbe {
    const char* name;
    int connector;
    int code;
    int elements;
    double pitch;
    double radius;
};

// The board's point targets: rows at depths that each picture holds, a
// point on the centre line, half way out and half an element inside both
// ends of the array (for the convex probe along the edge lines' direction,
// the fan's edge).
struct GridPoint {
    double x, z;
    double along; // µm down its line from the face
    bool edge;
};

std::vector<GridPoint> gridOf(const ShippedProbe& probe)
{
    const lumbo_image::ProbeGeometry geometry(probe.elements, probe.pitch, probe.radius);
    const double outer = (probe.elements - 1) / 2.0 - 0.5; // elements from the centre line
    std::vector<GridPoint> grid;
    for (double along : {10000.0, 16000.0, 30000.0, 60000.0})
        for (double line : {-outer, -outer / 2, 0.0, outer / 2, outer}) {
            GridPoint point{0, 0, along, std::abs(line) == outer};
            geometry.position((probe.elements - 1) / 2.0 + line, along, point.x, point.z);
            grid.push_back(point);
        }
    return grid;
}

std::string boardOf(const std::vector<GridPoint>& grid)
{
    std::string text = "sound 1540\n";
    for (const GridPoint& point : grid)
        text += "point " + std::to_string(std::lround(point.x)) + " " + std::to_string(std::lround(point.z)) +
                " 6000\n";
    return text;
}

// The vertex of the parabola through the grey levels about the peak along
// one axis, in pixels from the peak: the log-compressed grey of a Gaussian
// spot is a parabola. The levels within 6 dB of the peak are fitted, as many
// on either side as the picture holds.
double vertex(const GreyImage& image, int px, int py, int dx, int dy)
{
    const int floor = image.at(px, py) - static_cast<int>(12.0 / lumbo_image::kDbPerGrey);
    double s[5] = {}, t[3] = {};
    for (int k = -6; k <= 6; ++k) {
        const int x = px + k * dx, y = py + k * dy;
        if (!image.contains(x, y) || image.at(x, y) <= floor)
            continue;
        // Only the spot's own slope, down from its peak either way.
        const int towards = k > 0 ? -1 : 1;
        if (k != 0 && image.at(x, y) > image.at(x + towards * dx, y + towards * dy))
            continue;
        const double v = image.at(x, y), p = k;
        double power = 1;
        for (int i = 0; i < 5; ++i, power *= p)
            s[i] += power;
        t[0] += v;
        t[1] += v * p;
        t[2] += v * p * p;
    }
    // Least squares v = a + b k + c k²: the normal equations by Cramer's rule.
    const double m[3][3] = {{s[0], s[1], s[2]}, {s[1], s[2], s[3]}, {s[2], s[3], s[4]}};
    const auto det = [](const double (&a)[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    const double d = det(m);
    if (std::abs(d) < 1e-9)
        return 0;
    double mb[3][3], mc[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            mb[r][c] = c == 1 ? t[r] : m[r][c];
            mc[r][c] = c == 2 ? t[r] : m[r][c];
        }
    const double b = det(mb) / d, c = det(mc) / d;
    return c < 0 ? std::clamp(-b / (2 * c), -1.5, 1.5) : 0;
}

struct Placed {
    double lateral = 0, axial = 0; // µm, drawn minus where the board puts it
    bool found = false;
};

// Where the display draws the point against where the board puts it.
Placed placed(const GreyImage& image, const GridPoint& point, int mx, int my)
{
    const lumbo_image::PixelSpot at = lumbo_image::pixelOf(0, point.x, point.z);
    const lumbo_image::FoundPoint peak = lumbo_image::brightestNear(image, at, 1500, mx, my);
    if (!at.valid || !peak.found || peak.grey < 64)
        return {};
    const double x = peak.x + vertex(image, peak.x, peak.y, 1, 0);
    const double y = peak.y + vertex(image, peak.x, peak.y, 0, 1);
    return {(x - at.x) * mx, (y - at.y) * my, true};
}

class ArrayGeometryTest : public ::testing::TestWithParam<ShippedProbe> {
protected:
    ArrayGeometryTest() : imaging(kWidth, kHeight) {}

    static constexpr int kWidth = 320;
    static constexpr int kHeight = 400;

    lumbo_test::CompoundImaging imaging;
};

// How far from where the board puts it a point may be drawn (µm): under
// the array's middle, and at its ends or deep below it, where the apertures
// of the lines the point lies on are cut short by the end of the array and
// their beams lean.
double tolerance(const ShippedProbe& probe, const GridPoint& point, int mode)
{
    const bool convex = probe.radius > 0;
    if (point.edge)
        return convex && mode != 0 ? 1500 : point.along > 30000 ? 800 : convex ? 500 : point.along > 16000 ? 450 : 300;
    if (point.along > 30000)
        return 450;
    return convex ? 150 : 100;
}

TEST_P(ArrayGeometryTest, EveryPointWhereTheBoardPutsItFromFirstToLastElement)
{
    const ShippedProbe& probe = GetParam();
    const std::vector<GridPoint> grid = gridOf(probe);
    simulators::PciSimulatedBoardFile file({});
    std::string error;
    ASSERT_TRUE(file.parse(boardOf(grid), error)) << error;
    imaging.defaults.board->setPhantom(file.phantom());
    imaging.start(probe.connector, probe.code);
    ASSERT_FALSE(HasFatalFailure());

    for (int mode : {0, lumbo_test::CompoundImaging::kCompoundMode})
        for (int depth : {20, 40, 80}) {
            const std::string name = std::string(mode == 0 ? "B" : "compound") + " at " + std::to_string(depth) + " mm";
            SCOPED_TRACE(name);
            std::string why;
            ASSERT_TRUE(lumbo_image::imageDownTo(depth, why)) << why;
            // A tenth of a millimetre a pixel at every depth (the convex
            // probe's field, deeper for its curve, a little less).
            imaging.resize(kWidth, depth * (probe.radius > 0 ? 15 : 10));
            const GreyImage image = imaging.image(mode, mode == 0 ? 2 : 4, true);
            int mx = 0, my = 0;
            ASSERT_EQ(lumboGetMicronsPerPixel(0, &mx, &my), 1);
            std::string text;
            double worst = 0;
            bool whole = true;
            for (const GridPoint& point : grid) {
                if (point.along > depth * 1000.0 - 2000)
                    continue;
                const Placed p = placed(image, point, mx, my);
                const double offset = std::hypot(p.lateral, p.axial);
                char line[160];
                std::snprintf(line, sizeof line, "  (%.2f, %.2f) mm: %s %+.3f across, %+.3f down (mm)\n",
                              point.x / 1000, point.z / 1000, p.found ? "drawn" : "missing", p.lateral / 1000,
                              p.axial / 1000);
                text += line;
                const bool faint = probe.radius > 0 && mode != 0 && point.edge;
                whole = whole && (p.found || faint);
                if (p.found && offset > tolerance(probe, point, mode))
                    worst = std::max(worst, offset);
            }
            EXPECT_TRUE(whole) << text;
            EXPECT_EQ(worst, 0.0) << "a point beyond its tolerance\n" << text;
        }
}

INSTANTIATE_TEST_SUITE_P(ShippedProbes, ArrayGeometryTest,
                         ::testing::Values(ShippedProbe{"Linear", 0, 1, 128, 300, 0}, ShippedProbe{"Convex", 1, 2, 128, 475, 60000},
                                           ShippedProbe{"L64", 2, 3, 64, 250, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
