// Point grids imaged through the SDK on each shipped probe, in B and in
// compound, at three picture depths: every point under the array is drawn
// where the board puts it, from the first element to the last, so a line
// is drawn where it was fired and the picture spans the whole array.
#include "CompoundImaging.h"
#include "ShippedProbes.h"

#include "lumbo-image/checks/BeamWidth.h"
#include "lumbo-image/phantom/DisplayGeometry.h"
#include "lumbo-image/phantom/PhantomPoint.h"
#include "lumbo-image/checks/PointCheck.h"
#include "lumbo-image/checks/PointSpots.h"
#include "lumbo-image/phantom/ProbeGeometry.h"
#include "lumbo-image/session/SdkStart.h"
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

using lumbo_test::ShippedProbe;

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
    const lumbo_image::BeamPlace beam = lumbo_image::ProbeGeometry::current().place(point.x, point.z);
    const lumbo_image::PixelSpot top = lumbo_image::peakBetweenPixels(
        image, peak.x, peak.y, beam.dirX, beam.dirZ, 1500, mx, my, lumbo_image::BeamWidth::current().echoSigma());
    return {(top.x - at.x) * mx, (top.y - at.y) * my, true};
}

// A shipped probe imaged in one mode (0 B, 8 compound), at a tenth of a
// millimetre a pixel, or at the main job's pixels: 480 rows, or as many
// more as keep them within twice the echo's σ (832, 153 µm apart, on the
// convex probe at 120 mm), where a point's echo spans two rows or three.
struct ProbeInMode {
    ShippedProbe probe;
    int mode;
    bool mainJobRows = false;
};

class ArrayGeometryTest : public ::testing::TestWithParam<ProbeInMode> {
protected:
    ArrayGeometryTest() : imaging(kWidth, kHeight) {}

    static constexpr int kWidth = 320;
    static constexpr int kHeight = 400;
    static constexpr int kMainJobRows = 480;

    lumbo_test::CompoundImaging imaging;
};

// How far from where the board puts it a point may be drawn (µm): under
// the array, and half an element inside its ends. There the array's end
// cuts the lines' apertures to their inner part, so each beam comes from
// inside its line and crosses it at the transmit focus: it leans inwards
// above the focus and outwards below it (in the 80 mm picture, focused
// about 20 mm down, the linear probe's last line hears best 0.36 mm inside
// its line at 10 mm and 0.3 mm outside it at 60 mm),
// and the points there are drawn inwards, the farther the deeper. Compound
// draws the fan's edges of the convex probe from fewer angles, faint.
double tolerance(const ShippedProbe& probe, const GridPoint& point, int mode)
{
    const bool convex = probe.radius > 0;
    if (!point.edge)
        return convex ? 150 : 100;
    // By the convex fan's edge, as far again as the main job's check
    // allows there for the aperture the end cuts.
    if (convex)
        return mode != 0 ? 1500
                         : 150 + lumbo_image::pointAllowance(lumbo_image::BeamWidth::current(),
                                                             lumbo_image::ProbeGeometry::current(), point.x,
                                                             point.z)
                                         .offset -
                               lumbo_image::kPointTolerance;
    return point.along > 30000 ? 800 : point.along > 16000 ? 450 : 350;
}

TEST_P(ArrayGeometryTest, EveryPointWhereTheBoardPutsItFromFirstToLastElement)
{
    const ShippedProbe& probe = GetParam().probe;
    const int mode = GetParam().mode;
    const std::vector<GridPoint> grid = gridOf(probe);
    simulators::PciSimulatedBoardFile file({});
    std::string error;
    ASSERT_TRUE(file.parse(boardOf(grid), error)) << error;
    imaging.defaults.board->setPhantom(file.phantom());
    imaging.start(probe.connector, probe.code);
    ASSERT_FALSE(HasFatalFailure());

    const bool mainJobRows = GetParam().mainJobRows;
    for (int depth : mainJobRows ? std::vector<int>{60, 100, 120} : std::vector<int>{20, 40, 80}) {
        const std::string name = std::string(mode == 0 ? "B" : "compound") + " at " + std::to_string(depth) + " mm" +
                                 (mainJobRows ? " in the main job's rows" : "");
        SCOPED_TRACE(name);
        std::string why;
        ASSERT_TRUE(lumbo_image::imageDownTo(depth, why)) << why;
        // A tenth of a millimetre a pixel at every depth (the convex
        // probe's field, deeper for its curve, a little less).
        if (mainJobRows) {
            imaging.resize(2 * kMainJobRows, kMainJobRows);
            const int rows = lumbo_image::pictureRows(0, kMainJobRows);
            imaging.resize(2 * rows, rows);
        } else
            imaging.resize(kWidth, depth * (probe.radius > 0 ? 15 : 10));
        const GreyImage image = imaging.image(mode, mode == 0 ? 1 : 3, true);
        int mx = 0, my = 0;
        ASSERT_EQ(lumboGetMicronsPerPixel(0, &mx, &my), 1);
        std::string text;
        double worst = 0, farthestInside = 0, farthestAtEnds = 0;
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
            if (p.found)
                (point.edge ? farthestAtEnds : farthestInside) =
                    std::max(point.edge ? farthestAtEnds : farthestInside, offset);
        }
        // The farthest any point is drawn, under the array's middle and
        // at its ends, in the test report.
        RecordProperty(probe.name + std::string(" ") + name,
                       std::to_string(std::lround(farthestInside)) + " um inside, " +
                           std::to_string(std::lround(farthestAtEnds)) + " um at the ends");
        EXPECT_TRUE(whole) << text;
        EXPECT_EQ(worst, 0.0) << "a point beyond its tolerance\n" << text;
    }
}

constexpr ShippedProbe kLinear = lumbo_test::kShippedLinear;
constexpr ShippedProbe kConvex = lumbo_test::kShippedConvex;
constexpr ShippedProbe kSmallLinear = lumbo_test::kShippedSmallLinear;
constexpr int kCompound = lumbo_test::CompoundImaging::kCompoundMode;

INSTANTIATE_TEST_SUITE_P(ShippedProbes, ArrayGeometryTest,
                         ::testing::Values(ProbeInMode{kLinear, 0}, ProbeInMode{kLinear, kCompound},
                                           ProbeInMode{kConvex, 0}, ProbeInMode{kConvex, kCompound},
                                           ProbeInMode{kSmallLinear, 0}, ProbeInMode{kSmallLinear, kCompound},
                                           ProbeInMode{kConvex, 0, true}),
                         [](const auto& info) {
                             return std::string(info.param.probe.name) + (info.param.mode == 0 ? "B" : "Compound") +
                                    (info.param.mainJobRows ? "AtTheMainJobsRows" : "");
                         });

} // namespace
