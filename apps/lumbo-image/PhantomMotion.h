// What moves in the simulated board's default phantom, as the checks of
// lumbo-image know it: a vessel rising at 45° through 25 mm on the left and
// a reflecting wall beating at 50 mm on the right. Lengths in micrometres,
// speeds in micrometres a second, with x across the array (negative to the
// left of its centre) and z down from its face.
#pragma once

#include <cmath>

namespace lumbo_image {

struct PhantomVessel {
    // Blood flows from (x1, z1) to (x2, z2), fastest on the axis.
    double x1 = -18000, z1 = 31000, x2 = -6000, z2 = 19000;
    double radius = 3000;
    double peak = 400000;

    double centreX() const { return (x1 + x2) / 2; }
    double centreZ() const { return (z1 + z2) / 2; }
    double length() const { return std::hypot(x2 - x1, z2 - z1); }
    // cos θ of the flow against a beam going straight down, positive when
    // the blood comes towards the array (rising).
    double cosineTowardsArray() const { return (z1 - z2) / length(); }
    // The speed along the beam on the axis: positive towards the array.
    double axialPeak() const { return peak * cosineTowardsArray(); }
    // Depth of the axis at x, µm.
    double axisDepthAt(double x) const { return z1 + (x - x1) * (z2 - z1) / (x2 - x1); }
    // Whether (x, z) lies inside the vessel.
    bool contains(double x, double z) const
    {
        const double dx = (x2 - x1) / length(), dz = (z2 - z1) / length();
        const double along = (x - x1) * dx + (z - z1) * dz;
        const double across = (z - z1) * dx - (x - x1) * dz;
        return along >= 0 && along <= length() && std::abs(across) < radius;
    }
    // Distance from the axis, µm.
    double offAxis(double x, double z) const
    {
        const double dx = (x2 - x1) / length(), dz = (z2 - z1) / length();
        return std::abs((z - z1) * dx - (x - x1) * dz);
    }
};

struct PhantomWall {
    double x1 = 4000, x2 = 18000;
    double depth = 50000;
    // Moves axially by ± displacement, sinusoidally.
    double displacement = 1000;
    double periodSeconds = 1.0;

    double centreX() const { return (x1 + x2) / 2; }
};

// The element of a linear probe below lateral position x (elements counted
// from the left, the array centred on x = 0).
inline double elementAt(double x, int elements, double pitch)
{
    return (elements - 1) / 2.0 + x / pitch;
}

} // namespace lumbo_image
