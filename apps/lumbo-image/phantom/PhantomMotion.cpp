/*
 * Works out the phantom's blood flow from geometry copied out of the board's motion records.
 * speedTowardsArray() gives the speed at the flow's peak; the pulse is left to sharesDuring() as a
 * separate factor. The vessel's ends must differ, since directions are divided by length().
 */
#include "lumbo-image/phantom/PhantomMotion.h"

#include <algorithm>
#include <numbers>

namespace lumbo_image {

// sharesDuring() divides by the period, and does so only when `pulses` holds.
PhantomVessel::PhantomVessel(const simulators::PciSimulatedMotion::Vessel& v)
    : x1(v.x1), z1(v.z1), x2(v.x2), z2(v.z2), radius(v.radius), peak(v.peak),
      periodSeconds(v.period), pulsatility(v.pulsatility), pulses(v.period > 0 && v.pulsatility > 0)
{
}

double PhantomVessel::cosineTowardsArray(double dirX, double dirZ) const
{
    // Negated because the beam points away from the array: blood flowing straight down a vertical
    // beam gives -1.
    return -((x2 - x1) * dirX + (z2 - z1) * dirZ) / length();
}

double PhantomVessel::speedTowardsArray(double x, double z, double dirX, double dirZ) const
{
    const double r = offAxis(x, z) / radius;
    // Parabolic profile: 0.75 of the peak at half the radius, 0 at the wall. Beyond it the factor
    // turns negative, so it holds only for points inside.
    return peak * (1 - r * r) * cosineTowardsArray(dirX, dirZ);
}

FlowShares PhantomVessel::sharesDuring(const BoardTime& during) const
{
    if (!pulses)
        return {};
    // The board's flow swings as 1 - p (1 - cos 2πt/T) / 2 of its peak.
    const double p = std::clamp(pulsatility, 0.0, 1.0);
    const auto share = [&](double t) { return 1 - p * (1 - std::cos(2 * std::numbers::pi * t / periodSeconds)) / 2; };
    if (!during.known() || during.to - during.from >= periodSeconds)
        return {1 - p, 1};
    // Its slowest at half periods, its fastest at whole ones: either lies
    // at an end of the stretch or at one of those within it.
    FlowShares shares{std::min(share(during.from), share(during.to)), std::max(share(during.from), share(during.to))};
    // For T = 1, p = 0.4 and 0.3 to 0.6 s, the ends give 0.74 and 0.64; k = 1 adds 0.5 s with 0.6,
    // the slowest.
    const double halves = std::ceil(2 * during.from / periodSeconds);
    for (double k = halves; k * periodSeconds / 2 <= during.to; ++k) {
        const double at = share(k * periodSeconds / 2);
        shares.slowest = std::min(shares.slowest, at);
        shares.fastest = std::max(shares.fastest, at);
    }
    return shares;
}

bool PhantomVessel::contains(double x, double z) const
{
    const double dx = (x2 - x1) / length(), dz = (z2 - z1) / length();
    const double along = (x - x1) * dx + (z - z1) * dz;
    return along >= 0 && along <= length() && offAxis(x, z) < radius;
}

double PhantomVessel::offAxis(double x, double z) const
{
    const double dx = (x2 - x1) / length(), dz = (z2 - z1) / length();
    // Distance from the endless axis line; contains() checks the vessel's ends itself.
    return std::abs((z - z1) * dx - (x - x1) * dz);
}

// The sign of the displacement is dropped, as moves() asks for a positive one.
PhantomWall::PhantomWall(const simulators::PciSimulatedMotion::Wall& w)
    : x1(w.x1), x2(w.x2), depth(w.z), displacement(std::abs(w.displacement)), periodSeconds(w.period)
{
}

} // namespace lumbo_image
