// What moves in the phantom the board images, as the checks of lumbo-image
// measure it: a vessel's blood and a moving wall, taken from the board's
// own phantom. Lengths in micrometres, speeds in micrometres a second, with
// x across the array (negative to the left of its centre) and z down from
// its face.
#pragma once

#include "simulators/PciSimulatedMotion.h"

#include <cmath>

namespace lumbo_image {

// A stretch of the board's time, seconds from the start of its run (the
// clock its shots fire by starts over with every run); not known while it
// ends before it begins.
struct BoardTime {
    double from = 0, to = -1;
    bool known() const { return to >= from; }
};

// The slowest and the fastest of a flow over a time, as shares of its peak.
struct FlowShares {
    double slowest = 1, fastest = 1;
};

struct PhantomVessel {
    explicit PhantomVessel(const simulators::PciSimulatedMotion::Vessel& v);

    // Blood flows from (x1, z1) to (x2, z2), fastest on the axis.
    double x1, z1, x2, z2;
    double radius;
    double peak;
    // With a period the flow pulses, from the peak at times 0, period, ...
    // down to (1 - pulsatility) of it half a period later.
    double periodSeconds;
    double pulsatility;
    // Its flow changes with time: no one speed to hold a picture to.
    bool pulses;

    double centreX() const { return (x1 + x2) / 2; }
    double centreZ() const { return (z1 + z2) / 2; }
    double length() const { return std::hypot(x2 - x1, z2 - z1); }
    // cos θ of the flow against a beam going away from the face along
    // (dirX, dirZ), positive when the blood comes towards the array.
    double cosineTowardsArray(double dirX = 0, double dirZ = 1) const;
    // The blood's speed at (x, z) along such a beam: positive towards the array.
    double speedTowardsArray(double x, double z, double dirX, double dirZ) const;
    // The share of its peak the flow has over `during`; over its whole
    // cycle where that is not known.
    FlowShares sharesDuring(const BoardTime& during) const;
    // Whether (x, z) lies inside the vessel.
    bool contains(double x, double z) const;
    // Distance from the axis, µm.
    double offAxis(double x, double z) const;
};

struct PhantomWall {
    explicit PhantomWall(const simulators::PciSimulatedMotion::Wall& w);

    double x1, x2;
    double depth;
    // Moves up and down by ± displacement, sinusoidally.
    double displacement;
    double periodSeconds;

    double centreX() const { return (x1 + x2) / 2; }
    bool moves() const { return periodSeconds > 0 && displacement > 0; }
};

} // namespace lumbo_image
