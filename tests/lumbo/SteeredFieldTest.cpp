// Where a compound picture's steered frames overlap: a line steered off its
// element's normal reaches the point through the element it leaves from,
// on a flat array and on a curved one, and only where every frame's lines
// reach does a region lie in all of them.
#include "lumbo-image/phantom/PhantomTargets.h"
#include "lumbo-image/phantom/ProbeGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <numbers>

namespace {

constexpr double kFiveDegrees = 5 * std::numbers::pi / 180;

// The point back from its steered line: the element's place on the face
// and the way along the steered line to it.
void throughSteeredLine(const lumbo_image::ProbeGeometry& probe, double x, double z, double steer)
{
    const lumbo_image::BeamPlace at = probe.place(x, z, steer);
    double ex = 0, ez = 0;
    probe.position(at.line, 0, ex, ez);
    EXPECT_NEAR(ex + at.along * at.dirX, x, 1.0) << x << ", " << z << " steered " << steer;
    EXPECT_NEAR(ez + at.along * at.dirZ, z, 1.0) << x << ", " << z << " steered " << steer;
    // The line leaves its element `steer` off the element's own normal.
    double nx = 0, nz = 0;
    probe.position(at.line, 1000, nx, nz);
    const double normalAngle = std::atan2(nx - ex, nz - ez);
    EXPECT_NEAR(std::atan2(at.dirX, at.dirZ) - normalAngle, steer, 1e-9);
}

TEST(SteeredFieldTest, ASteeredLineLeavesItsElementAtTheSteeringAndReachesThePoint)
{
    const lumbo_image::ProbeGeometry linear(128, 300, 0), convex(128, 450, 60000);
    for (const double steer : {-kFiveDegrees, 0.0, 2 * kFiveDegrees})
        for (const auto& [x, z] : {std::pair{0.0, 20000.0}, {-15000.0, 5000.0}, {12000.0, 90000.0}}) {
            throughSteeredLine(linear, x, z, steer);
            throughSteeredLine(convex, x, z, steer);
        }
    // Straight down on a flat array: the line x = element + z tan(steer).
    const lumbo_image::BeamPlace at = linear.place(3000, 30000, kFiveDegrees);
    EXPECT_NEAR(at.line, 63.5 + (3000 - 30000 * std::tan(kFiveDegrees)) / 300, 1e-9);
}

TEST(SteeredFieldTest, OnlyWhereEveryFrameReachesDoesTheOverlapHoldAPoint)
{
    lumbo_image::ImagedField field;
    field.probe = lumbo_image::ProbeGeometry(128, 300, 0);
    field.firstLine = 0;
    field.lastLine = 127;
    field.depth = 40000;
    field.steers = {-kFiveDegrees, kFiveDegrees};
    // 30 mm down a 5° frame is 2.6 mm beside the unsteered one: 1 mm inside
    // the array's end the picture holds a point but one frame misses it.
    const double end = 63.5 * 300;
    EXPECT_TRUE(field.holds(end - 1000, 30000));
    EXPECT_FALSE(field.overlapHolds(end - 1000, 30000));
    EXPECT_FALSE(field.overlapHolds(-end + 1000, 30000));
    EXPECT_TRUE(field.overlapHolds(end - 3000, 30000));
    // Near the face the frames all start under the array.
    EXPECT_TRUE(field.overlapHolds(end - 1000, 5000));
    // A plain picture has one frame.
    field.steers.clear();
    EXPECT_TRUE(field.overlapHolds(end - 1000, 30000));

    // On a curved array the fan's edge loses the same way, deep down.
    lumbo_image::ImagedField fan = field;
    fan.probe = lumbo_image::ProbeGeometry(128, 450, 60000);
    fan.depth = 100000;
    fan.steers = {-kFiveDegrees, kFiveDegrees};
    double x = 0, z = 0;
    fan.probe.position(2, 80000, x, z);
    EXPECT_TRUE(fan.holds(x, z));
    EXPECT_FALSE(fan.overlapHolds(x, z));
    fan.probe.position(64, 80000, x, z);
    EXPECT_TRUE(fan.overlapHolds(x, z));
}

} // namespace
