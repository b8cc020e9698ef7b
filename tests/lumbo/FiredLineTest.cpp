// The line a PW shoot's echoes come back along: from the middle of the
// elements it fires, which lies half a pitch past the gate line's own
// element (and further where the array's end cuts the aperture), towards
// the focus on the gate's line. Near the face that turns it off the line by
// degrees, which at a steep vessel changes the shift by a tenth and more.
#include "lumbo-image/phantom/ProbeGeometry.h"
#include "lumbo-image/predictions/PulsedWavePrediction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

TEST(FiredLineTest, LeavesFromTheFiredElementsMiddleTowardsTheFocus)
{
    struct Case {
        const char* name;
        lumbo_image::ProbeGeometry probe;
        double line;
        int half;
        double focus;
        double fromElement; // the fired elements' middle, in elements
    };
    const lumbo_image::ProbeGeometry convex(128, 475, 60000), linear(128, 300, 0);
    for (const Case& c : {Case{"convex near the face", convex, 47, 5, 7357, 47.5},
                          Case{"convex deep", convex, 81, 14, 108000, 81.5},
                          Case{"linear", linear, 64, 14, 20000, 64.5},
                          // Elements 0 to 16 fire for line 2, 113 to 127 for 126: the ends cut
                          // 11 and 13 away.
                          Case{"linear at the array's end", linear, 2, 14, 20000, 8},
                          Case{"linear at the far end", linear, 126, 14, 20000, 120}}) {
        const lumbo_image::FiredLine fired = lumbo_image::firedLine(c.probe, c.line, c.half, c.focus);
        double originX = 0, originZ = 0, focusX = 0, focusZ = 0;
        c.probe.position(c.fromElement, 0, originX, originZ);
        c.probe.position(c.line, c.focus, focusX, focusZ);
        EXPECT_NEAR(fired.x, originX, 0.01) << c.name;
        EXPECT_NEAR(fired.z, originZ, 0.01) << c.name;
        EXPECT_NEAR(std::hypot(fired.dirX, fired.dirZ), 1, 1e-9) << c.name;
        // Down it as far as the focus, it reaches the focus.
        double x = 0, z = 0;
        fired.position(std::hypot(focusX - originX, focusZ - originZ), x, z);
        EXPECT_NEAR(x, focusX, 0.5) << c.name;
        EXPECT_NEAR(z, focusZ, 0.5) << c.name;
        // Turned off the gate line's own direction by the offset over the
        // focus distance, towards the line.
        const lumbo_image::BeamPlace own = c.probe.place(focusX, focusZ);
        const double turned = std::asin(own.dirX * fired.dirZ - own.dirZ * fired.dirX);
        const double offset = (c.fromElement - c.line) * c.probe.pitch();
        EXPECT_NEAR(turned, std::atan(offset / c.focus), 2e-3) << c.name;
    }
}

TEST(FiredLineTest, NearTheFaceASteepVesselMeetsItAtAnAngleOfItsOwn)
{
    // A gate 7.4 mm down the convex probe's line 47, its shoot firing ten
    // elements: the line turns 1.8° off its element's normal.
    const lumbo_image::ProbeGeometry convex(128, 475, 60000);
    const lumbo_image::FiredLine fired = lumbo_image::firedLine(convex, 47, 5, 7357);
    double x = 0, z = 0;
    convex.position(47, 7357, x, z);
    const lumbo_image::BeamPlace own = convex.place(x, z);
    const double turned = std::acos(own.dirX * fired.dirX + own.dirZ * fired.dirZ) * 180 / std::numbers::pi;
    EXPECT_NEAR(turned, 1.85, 0.1);
    // The least aperture the sequencer fires is the line's element and the
    // next: half a pitch aside all the same.
    const lumbo_image::FiredLine least = lumbo_image::firedLine(convex, 47, 0, 7357);
    EXPECT_NEAR(least.dirX * fired.dirX + least.dirZ * fired.dirZ, 1, 1e-9);
}

TEST(FiredLineTest, TheDopplerLineIsOneOfBsLines)
{
    struct Case {
        int position, density, elements;
        double element;
    };
    // Twice the lines of the small linear probe's 64 elements: position 31
    // fires line 62, at element 30.76.
    for (const Case& c : {Case{31, 128, 64, 62 * 63.0 / 127}, Case{47, 128, 128, 47},
                          Case{100, 256, 128, 200 * 127.0 / 255}, Case{31, 0, 64, 31}, Case{0, 128, 64, 0},
                          Case{63, 128, 64, 126 * 63.0 / 127}})
        EXPECT_NEAR(lumbo_image::firedElement(c.position, c.density, c.elements), c.element, 1e-9)
            << c.position << " " << c.density << " " << c.elements;
}

} // namespace
