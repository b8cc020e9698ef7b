#include "simulators/PciSimulatedProbeGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace simulators {

bool PciSimulatedProbeGeometry::holds(double x, double z) const
{
    if (radius <= 0)
        return z >= 0;
    // The arc the row's elements span, to the outer edges of its end ones,
    // about the centre of curvature at (0, -radius).
    const double halfAngle = std::min(elements * pitch / (2 * radius), std::numbers::pi);
    const double endHeight = -radius * (1 - std::cos(halfAngle));
    return z >= endHeight && std::hypot(x, z + radius) >= radius;
}

} // namespace simulators
