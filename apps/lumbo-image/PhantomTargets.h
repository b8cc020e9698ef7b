// What of the imaged board's phantom lies in the picture, and where a mode's
// M line or Doppler gate goes to meet it: the point targets, a moving wall,
// a vessel and a stretch of plain speckle, read from the phantom the board
// images, placed through the probe's own geometry.
#pragma once

#include "PhantomMotion.h"
#include "ProbeGeometry.h"
#include "lumbo/lumbo.h"
#include "simulators/PciSimulatedPhantom.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace lumbo_image {

// The B picture's field of view: the lines it spans and its depth.
struct ImagedField {
    ProbeGeometry probe;
    double firstLine = 0;
    double lastLine = -1;
    double depth = 0; // µm

    // The current probe's field at the current depth.
    static ImagedField current()
    {
        ImagedField field;
        field.probe = ProbeGeometry::current();
        LumboRect rect{};
        if (!field.probe.valid() || !lumboGetParamR("b-image rect", &rect))
            return field;
        field.firstLine = std::min(rect.left, rect.right);
        field.lastLine = std::max(rect.left, rect.right);
        field.depth = lumboGetParam("b-depth") * 1000.0;
        return field;
    }
    bool valid() const { return probe.valid() && lastLine > firstLine && depth > 0; }
    // Whether (x, z) lies in the picture at least `margin` µm inside its edges.
    bool holds(double x, double z, double margin = 0) const
    {
        if (!valid())
            return false;
        const BeamPlace at = probe.place(x, z);
        const double lines = margin / probe.lineSpacing(std::max(at.along, 0.0));
        return at.along >= margin && at.along <= depth - margin && at.line >= firstLine + lines &&
               at.line <= lastLine - lines;
    }
};

// The phantom's point targets that the picture holds (a millimetre inside
// its edges, where the whole of their echo is imaged).
using PhantomPointTarget = simulators::PciSimulatedPhantom::Point;

inline std::vector<PhantomPointTarget> pointsInPicture(const simulators::PciSimulatedPhantom& phantom,
                                                       const ImagedField& field)
{
    std::vector<PhantomPointTarget> held;
    for (const auto& point : phantom.points())
        if (field.holds(point.x, point.z, 1000))
            held.push_back(point);
    return held;
}

// How far from a point target to search for its spot: at most `most` µm
// and short of half the way to the board's nearest other point.
inline double searchRadius(const simulators::PciSimulatedPhantom& phantom, const PhantomPointTarget& point,
                           double most)
{
    double radius = most;
    for (const auto& other : phantom.points())
        if (other.x != point.x || other.z != point.z)
            radius = std::min(radius, std::hypot(other.x - point.x, other.z - point.z) / 2);
    return radius;
}

// A target a mode aims at, or why it has none.
template <typename Target>
struct Aim {
    std::optional<Target> target;
    std::string missing; // "no moving wall", ...
};

// The first moving wall whose middle the picture holds laterally; `depth`
// µm may lie below the picture (the M mode images deep enough for it).
inline Aim<PhantomWall> movingWall(const simulators::PciSimulatedPhantom& phantom, const ImagedField& field)
{
    bool anyMoving = false;
    for (const auto& w : phantom.motion().walls()) {
        const PhantomWall wall(w);
        if (!wall.moves())
            continue;
        anyMoving = true;
        ImagedField deep = field;
        deep.depth = 1e9;
        if (deep.holds(wall.centreX(), wall.depth, 1000))
            return {wall, {}};
    }
    return {std::nullopt, anyMoving ? "the moving wall lies beside the picture" : "the board has no moving wall"};
}

// The first vessel of steady flow whose centre the picture holds with its
// whole width.
inline Aim<PhantomVessel> vesselInPicture(const simulators::PciSimulatedPhantom& phantom, const ImagedField& field)
{
    const auto& vessels = phantom.motion().vessels();
    if (vessels.empty())
        return {std::nullopt, "the board has no vessel"};
    bool pulsing = false;
    for (const auto& v : vessels) {
        const PhantomVessel vessel(v);
        if (vessel.pulses) {
            pulsing = true;
            continue;
        }
        if (field.holds(vessel.centreX(), vessel.centreZ(), vessel.radius))
            return {vessel, {}};
    }
    return {std::nullopt, pulsing ? "the vessel's flow pulses: no one speed to hold it to"
                                  : "no vessel lies in the picture"};
}

// Where a moving wall lies along the M line through its middle: the line,
// the depth along it of the wall at rest and how far the wall's echo swings
// along it (the wall moves straight down, the line may slant).
struct WallOnLine {
    double line = 0;
    double depth = 0;
    double swing = 0;
};

inline WallOnLine wallOnLine(const PhantomWall& wall, const ProbeGeometry& probe)
{
    const BeamPlace at = probe.place(wall.centreX(), wall.depth);
    const double line = std::round(at.line);
    // Along the line the wall's plane lies where the line reaches its depth.
    double x = 0, z = 0;
    probe.position(line, 0, x, z);
    double x1 = 0, z1 = 0;
    probe.position(line, 1000, x1, z1);
    const double down = (z1 - z) / 1000; // depth gained per µm along the line
    const double depth = down > 0 ? (wall.depth - z) / down : at.along;
    return {line, depth, down > 0 ? wall.displacement / down : wall.displacement};
}

// The depth a mode must image down to for the wall to lie in its picture
// with room below, in whole centimetres (mm).
inline int depthHolding(const WallOnLine& wall)
{
    const double deepest = wall.depth + wall.swing + 5000;
    return static_cast<int>(std::ceil(deepest / 10000)) * 10;
}

// A stretch of the phantom with speckle alone, µm: no point, cyst, vessel
// or wall within 2 mm of it.
struct PlainRegion {
    double x1 = 0, x2 = 0, z1 = 0, z2 = 0;
    bool holds(double x, double z) const { return x >= x1 && x <= x2 && z >= z1 && z <= z2; }
};

inline Aim<PlainRegion> plainRegion(const simulators::PciSimulatedPhantom& phantom, const ImagedField& field)
{
    if (phantom.speckleDensity() <= 0)
        return {std::nullopt, "the board's phantom has no speckle"};
    constexpr double kWidth = 10000, kHeight = 7000, kClear = 2000, kStep = 1000;
    // Clear of everything but speckle: its distance from the region's
    // rectangle more than kClear beyond its own reach.
    const auto clear = [&](const PlainRegion& r) {
        const auto away = [&](double x, double z, double reach) {
            const double dx = std::max({r.x1 - x, 0.0, x - r.x2}), dz = std::max({r.z1 - z, 0.0, z - r.z2});
            return std::hypot(dx, dz) > reach + kClear;
        };
        // A segment, followed in steps of half a millimetre.
        const auto segmentAway = [&](double x1, double z1, double x2, double z2, double reach) {
            const int steps = 1 + static_cast<int>(std::hypot(x2 - x1, z2 - z1) / 500);
            for (int k = 0; k <= steps; ++k)
                if (!away(x1 + (x2 - x1) * k / steps, z1 + (z2 - z1) * k / steps, reach))
                    return false;
            return true;
        };
        for (const auto& p : phantom.points())
            if (!away(p.x, p.z, 0))
                return false;
        for (const auto& c : phantom.cysts())
            if (!away(c.x, c.z, c.radius))
                return false;
        for (const auto& v : phantom.motion().vessels())
            if (!segmentAway(v.x1, v.z1, v.x2, v.z2, v.radius))
                return false;
        for (const auto& w : phantom.motion().walls())
            if (!segmentAway(w.x1, w.z, w.x2, w.z, std::abs(w.displacement)))
                return false;
        for (const auto& i : phantom.motion().inclusions())
            if (!away(i.x, i.z, i.radius))
                return false;
        return true;
    };
    // Nearest the face first, where the speckle is brightest, from the centre outwards.
    for (double z = 8000; z + kHeight <= field.depth; z += kStep)
        for (double offset = 0; offset < 40000; offset += kStep)
            for (const double x : {offset, -offset - kWidth}) {
                const PlainRegion region{x, x + kWidth, z, z + kHeight};
                if (field.holds(region.x1, region.z1, 500) && field.holds(region.x2, region.z1, 500) &&
                    field.holds(region.x1, region.z2, 500) && field.holds(region.x2, region.z2, 500) &&
                    clear(region))
                    return {region, {}};
            }
    return {std::nullopt, "no plain speckle region of 10 by 7 mm lies in the picture"};
}

} // namespace lumbo_image
