#pragma once

namespace simulators {

// One scatterer of the phantom's plane, in micrometres, origin at the centre
// of the array face, z down.
struct PciSimulatedScatterer {
    double x = 0;
    double z = 0;
    double amplitude = 0;
};

} // namespace simulators
