#include "simulators/PciSimulatedMotion.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace simulators {

void PciSimulatedMotion::addVessel(const Vessel& vessel)
{
    const double dx = vessel.x2 - vessel.x1;
    const double dz = vessel.z2 - vessel.z1;
    const double length = std::hypot(dx, dz);
    vessels_.push_back(vessel);
    // The segment's x extent widened by the radius on both sides, whatever its slope.
    axes_.push_back({length, 1 / length, dx / length, dz / length, std::min(vessel.x1, vessel.x2) - vessel.radius,
                     std::max(vessel.x1, vessel.x2) + vessel.radius});
}

bool PciSimulatedMotion::inVessel(double x, double z) const
{
    for (size_t v = 0; v < vessels_.size(); ++v) {
        const Axis& axis = axes_[v];
        const double rx = x - vessels_[v].x1;
        const double rz = z - vessels_[v].z1;
        const double along = rx * axis.dirX + rz * axis.dirZ;
        const double across = rz * axis.dirX - rx * axis.dirZ;
        if (along >= 0 && along <= axis.length && std::abs(across) < vessels_[v].radius)
            return true;
    }
    return false;
}

void PciSimulatedMotion::fillVessels(uint32_t seed, double density, double amplitude)
{
    blood_.assign(vessels_.size(), {});
    if (density <= 0 || amplitude <= 0)
        return;
    // A generator of its own, so that the speckle drawn before stays as it was.
    std::mt19937 random(seed ^ 0xB100D5EEu);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> level(0.0, amplitude);
    for (size_t v = 0; v < vessels_.size(); ++v) {
        const double radius = vessels_[v].radius;
        const double area = axes_[v].length * 2 * radius / 1e6; // mm²
        const auto count = static_cast<size_t>(area * density);
        Blood& blood = blood_[v];
        for (size_t k = 0; k < count; ++k) {
            const double along = unit(random) * axes_[v].length;
            const double across = (2 * unit(random) - 1) * radius;
            const double r = across / radius;
            blood.along.push_back(along);
            blood.across.push_back(across);
            blood.speed.push_back(vessels_[v].peak * (1 - r * r));
            blood.amplitude.push_back(level(random));
        }
        // Drawn after the blood, so that what lies in the vessel at the start is as before.
        blood.fresh.resize(kFreshLevels);
        for (double& fresh : blood.fresh)
            fresh = level(random);
        blood.salt = ((static_cast<uint64_t>(seed) << 32) | v) * 0xD6E8FEB86659FD93u;
    }
}

size_t PciSimulatedMotion::bloodCount() const
{
    size_t count = 0;
    for (const Blood& blood : blood_)
        count += blood.along.size();
    return count;
}

uint64_t PciSimulatedMotion::lapDraw(uint64_t salt, size_t scatterer, int64_t lap)
{
    // SplitMix64's finaliser over the scatterer and its lap.
    uint64_t h = salt + static_cast<uint64_t>(scatterer) * 0x9E3779B97F4A7C15u +
                 static_cast<uint64_t>(lap) * 0xBF58476D1CE4E5B9u;
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9u;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBu;
    return h ^ (h >> 31);
}

double PciSimulatedMotion::flowTime(const Vessel& vessel, double time)
{
    if (vessel.period <= 0 || vessel.pulsatility == 0)
        return time;
    // The flow swings as 1 − p (1 − cos ωt) / 2 of its peak; its integral.
    const double omega = 2 * std::numbers::pi / vessel.period;
    const double p = vessel.pulsatility;
    return (1 - p / 2) * time + p / 2 * std::sin(omega * time) / omega;
}

double PciSimulatedMotion::strainAt(uint64_t frame) const
{
    const uint64_t phase = frame % (2 * kPressFrames);
    const uint64_t pressed = phase <= kPressFrames ? phase : 2 * kPressFrames - phase;
    return strainPerFrame_ * static_cast<double>(pressed);
}

double PciSimulatedMotion::compress(double x, double z, double strain) const
{
    if (strain == 0)
        return z;
    // The layers between the face and z, each inclusion's chord counting
    // only by its share of the strain.
    double soft = z;
    for (const Inclusion& inc : inclusions_) {
        const double h2 = inc.radius * inc.radius - (x - inc.x) * (x - inc.x);
        if (h2 <= 0)
            continue;
        const double h = std::sqrt(h2);
        const double overlap = std::min(z, inc.z + h) - std::max(0.0, inc.z - h);
        if (overlap > 0)
            soft -= (1 - 1 / inc.ratio) * overlap;
    }
    return z - strain * soft;
}

void PciSimulatedMotion::bloodAt(double time, double strain, double xFrom, double xTo,
                                 std::vector<PciSimulatedScatterer>& out) const
{
    // Adding and taking away 1.5 × 2^52 rounds a double to a whole number
    // the way the processor rounds, with no branch: the first loop runs a
    // vector at a time, the second keeps what lies between xFrom and xTo,
    // drawing the echo and side of blood come back in only for what may.
    constexpr double kRound = 6755399441055744.0;
    for (size_t v = 0; v < blood_.size(); ++v) {
        const Axis& axis = axes_[v];
        if (axis.right < xFrom || axis.left > xTo)
            continue;
        const Vessel& vessel = vessels_[v];
        const Blood& blood = blood_[v];
        const double flow = flowTime(vessel, time);
        const auto travelled = [&](size_t b) { return blood.along[b] + blood.speed[b] * flow; };
        // Blood that leaves the segment's far end comes back in at its start:
        // the laps it has gone round.
        const auto lapOf = [&](double distance) {
            const double turns = distance * axis.inverse;
            const double nearest = (turns + kRound) - kRound;
            return nearest - (nearest > turns ? 1.0 : 0.0);
        };
        const size_t from = out.size(), count = blood.along.size();
        out.resize(from + count);
        PciSimulatedScatterer* placed = out.data() + from;
        for (size_t b = 0; b < count; ++b) {
            const double distance = travelled(b);
            const double along = distance - axis.length * lapOf(distance);
            placed[b] = {vessel.x1 + along * axis.dirX - blood.across[b] * axis.dirZ,
                         vessel.z1 + along * axis.dirZ + blood.across[b] * axis.dirX, blood.amplitude[b]};
        }
        size_t kept = from;
        for (size_t b = 0; b < count; ++b) {
            // Blood in its first lap is as drawn; blood that has come back in
            // is other blood: each later lap draws its own echo and its side
            // of the axis (the same distance off it, so the same speed).
            PciSimulatedScatterer p = placed[b];
            const double mirroredX = p.x + 2 * blood.across[b] * axis.dirZ;
            if ((p.x < xFrom || p.x > xTo) && (mirroredX < xFrom || mirroredX > xTo))
                continue;
            const double lap = lapOf(travelled(b));
            if (lap != 0) {
                const uint64_t draw = lapDraw(blood.salt, b, static_cast<int64_t>(lap));
                p.amplitude = blood.fresh[draw >> (64 - kFreshBits)];
                if ((draw & 1) != 0) {
                    p.x = mirroredX;
                    p.z -= 2 * blood.across[b] * axis.dirX;
                }
            }
            if (p.x < xFrom || p.x > xTo)
                continue;
            p.z = compress(p.x, p.z, strain);
            out[kept++] = p;
        }
        out.resize(kept);
    }
}

double PciSimulatedMotion::wallDepth(const Wall& wall, double time) const
{
    if (wall.period <= 0)
        return wall.z;
    return wall.z + wall.displacement * std::sin(2 * std::numbers::pi * time / wall.period);
}

} // namespace simulators
