#pragma once

#include <array>

namespace simulators {

// The element row of a probe; a radius of 0 is a flat array (linear or
// phased), one above 0 a convex one whose face bulges into the medium: its
// centre at the origin, its ends above it.
struct PciSimulatedProbeGeometry {
    int elements = 128;
    double pitch = 300;  // µm
    double radius = 0;   // µm

    // Whether (x, z), µm from the centre of the face, z down, lies in the
    // medium the face rests on: below a flat face; for a convex one, outside
    // its arc and no higher than its ends, so that beside the face's ends
    // too.
    bool holds(double x, double z) const;
};

// The element rows of the fixture probes.xml's probes 1, 2 and 3.
inline constexpr std::array<PciSimulatedProbeGeometry, 3> kFixtureProbeGeometries{
    PciSimulatedProbeGeometry{128, 300, 0}, PciSimulatedProbeGeometry{128, 475, 60000},
    PciSimulatedProbeGeometry{64, 250, 0}};

} // namespace simulators
