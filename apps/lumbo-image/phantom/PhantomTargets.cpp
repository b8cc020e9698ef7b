#include "lumbo-image/phantom/PhantomTargets.h"

#include "lumbo-image/checks/BeamWidth.h"
#include "lumbo-image/checks/Check.h"
#include "lumbo-image/phantom/PhantomPoint.h"

#include <numbers>

namespace lumbo_image {

bool spotInPicture(const ImagedField& field, const PhantomPointTarget& point)
{
    int width = 0, height = 0;
    const BeamWidth beam = BeamWidth::current();
    if (!field.holds(point.x, point.z) || !beam.valid() || !lumboGetDisplayDimensions(0, &width, &height))
        return false;
    const BeamPlace at = field.probe.place(point.x, point.z);
    const double fromEnd =
        (std::min(at.line, field.probe.elements() - 1 - at.line) + 0.5) * field.probe.pitch();
    const double across = beam.at(at.along) / (1 - beam.cutShare(at.along, fromEnd)) / 2;
    const double along = beam.halfLength();
    // The echo ends at the face and at the depth imaged, wherever the
    // picture's rows reach.
    if (at.along < along || at.along > field.depth - along)
        return false;
    // The spot's ends across the beam and along it.
    const double ends[4][2] = {{across * at.dirZ, -across * at.dirX},
                               {-across * at.dirZ, across * at.dirX},
                               {along * at.dirX, along * at.dirZ},
                               {-along * at.dirX, -along * at.dirZ}};
    for (const auto& end : ends) {
        const PixelSpot spot = pixelOf(0, point.x + end[0], point.z + end[1]);
        if (!spot.valid || spot.x < 0 || spot.y < 0 || spot.x > width - 1 || spot.y > height - 1)
            return false;
    }
    return true;
}

std::vector<PhantomPointTarget> pointsInPicture(const simulators::PciSimulatedPhantom& phantom,
                                                const ImagedField& field)
{
    std::vector<PhantomPointTarget> held;
    for (const auto& point : phantom.points())
        if (spotInPicture(field, point))
            held.push_back(point);
    return held;
}

int pointsAtPictureEdges(const simulators::PciSimulatedPhantom& phantom, const ImagedField& field)
{
    int count = 0;
    for (const auto& point : phantom.points())
        count += field.holds(point.x, point.z) && !spotInPicture(field, point);
    return count;
}

double searchRadius(const simulators::PciSimulatedPhantom& phantom, const PhantomPointTarget& point,
                    double most)
{
    double radius = most;
    for (const auto& other : phantom.points())
        if (other.x != point.x || other.z != point.z)
            radius = std::min(radius, std::hypot(other.x - point.x, other.z - point.z) / 2);
    return radius;
}

namespace {

// How finely a wall or a vessel's axis is followed for the stretch of it
// the picture holds, µm.
constexpr double kStretchStep = 250;
// The least stretch of a wall or a vessel a mode aims at, µm.
constexpr double kLeastStretch = 1000;

// The longest run of the segment from (x1, z1) to (x2, z2) whose points
// `held` takes, as the distances along it of its ends; none (to < from)
// when no run reaches kLeastStretch.
struct Stretch {
    double from = 0, to = -1;
};

template <typename Held>
Stretch heldStretch(double x1, double z1, double x2, double z2, Held&& held)
{
    const double length = std::hypot(x2 - x1, z2 - z1);
    Stretch best, run;
    for (double t = 0;; t = std::min(t + kStretchStep, length)) {
        const double share = length > 0 ? t / length : 0;
        if (held(x1 + (x2 - x1) * share, z1 + (z2 - z1) * share)) {
            if (run.to < run.from)
                run.from = t;
            run.to = t;
            if (run.to - run.from > best.to - best.from)
                best = run;
        } else {
            run = {};
        }
        if (t >= length)
            break;
    }
    return best.to - best.from >= kLeastStretch ? best : Stretch{};
}

} // namespace

Aim<PhantomWall> movingWall(const simulators::PciSimulatedPhantom& phantom, const ImagedField& field)
{
    constexpr double kClear = 1000; // of the picture's sides and the wall's ends
    bool anyMoving = false;
    ImagedField deep = field;
    deep.depth = 1e9;
    for (const auto& w : phantom.motion().walls()) {
        PhantomWall wall(w);
        if (!wall.moves())
            continue;
        anyMoving = true;
        const double left = std::min(wall.x1, wall.x2) + kClear, right = std::max(wall.x1, wall.x2) - kClear;
        const Stretch under =
            heldStretch(left, wall.depth, right, wall.depth, [&](double x, double z) { return deep.holds(x, z, kClear); });
        if (under.to < under.from)
            continue;
        // The stretch under the picture, which the M line goes through the middle of.
        wall.x1 = left + under.from;
        wall.x2 = left + under.to;
        return {wall, {}};
    }
    return {std::nullopt, anyMoving ? "the moving wall lies beside the picture" : "the board has no moving wall"};
}

Aim<PhantomVessel> vesselInPicture(const simulators::PciSimulatedPhantom& phantom, const ImagedField& field,
                                   VesselChoice choice)
{
    constexpr double kClear = 1000; // of the picture's edges
    const auto& vessels = phantom.motion().vessels();
    if (vessels.empty())
        return {std::nullopt, "the board has no vessel"};
    const bool pulsingToo = choice != VesselChoice::Steady;
    const bool stillLast = choice == VesselChoice::PulsingToo;
    bool pulsing = false;
    std::optional<PhantomVessel> still;
    for (const auto& v : vessels) {
        PhantomVessel vessel(v);
        if (vessel.pulses && !pulsingToo) {
            pulsing = true;
            continue;
        }
        const Stretch shown = heldStretch(vessel.x1, vessel.z1, vessel.x2, vessel.z2,
                                          [&](double x, double z) { return field.holds(x, z, kClear); });
        if (shown.to < shown.from)
            continue;
        // The stretch of its axis in the picture, which the gate and the box go to the middle of.
        const double length = vessel.length();
        const double dx = (vessel.x2 - vessel.x1) / length, dz = (vessel.z2 - vessel.z1) / length;
        const PhantomVessel whole = vessel;
        vessel.x1 = whole.x1 + shown.from * dx;
        vessel.z1 = whole.z1 + shown.from * dz;
        vessel.x2 = whole.x1 + shown.to * dx;
        vessel.z2 = whole.z1 + shown.to * dz;
        if (!stillLast || vessel.peak > 0)
            return {vessel, {}};
        if (!still)
            still = vessel;
    }
    if (still)
        return {still, {}};
    return {std::nullopt, pulsing ? "the vessel's flow pulses: no one speed to hold it to"
                                  : format("no stretch of %.0f mm of a vessel's axis lies %.0f mm inside the picture",
                                           kLeastStretch / 1000, kClear / 1000)};
}

Aim<PhantomVessel> flowInPicture(const simulators::PciSimulatedPhantom& phantom, const ImagedField& field)
{
    return vesselInPicture(phantom, field, VesselChoice::AnyFlow);
}

GateSpot gateSpot(const simulators::PciSimulatedPhantom& phantom, const PhantomVessel& vessel,
                  const ProbeGeometry& probe, double size, double reach)
{
    // The board's other vessels whose blood moves: the one aimed at is cut
    // to its stretch in the picture, its axis the same line.
    std::vector<PhantomVessel> others;
    for (const auto& v : phantom.motion().vessels()) {
        const PhantomVessel other(v);
        const double cross = (other.x2 - other.x1) * (vessel.z2 - vessel.z1) -
                             (other.z2 - other.z1) * (vessel.x2 - vessel.x1);
        const bool same = other.radius == vessel.radius && other.peak == vessel.peak &&
                          std::abs(cross) <= 1e-9 * other.length() * vessel.length() &&
                          other.offAxis(vessel.centreX(), vessel.centreZ()) < 1;
        if (!same && other.peak > 0)
            others.push_back(other);
    }
    const auto clear = [&](double x, double z) {
        const BeamPlace at = probe.place(x, z);
        for (double along = at.along - size / 2; along <= at.along + size / 2 + 1; along += kStretchStep / 2)
            for (const double side : {-reach, 0.0, reach}) {
                double px = 0, pz = 0;
                probe.position(at.line, along, px, pz);
                px += side * at.dirZ;
                pz -= side * at.dirX;
                for (const PhantomVessel& other : others)
                    if (other.contains(px, pz))
                        return false;
            }
        return true;
    };
    const double length = vessel.length();
    const double dx = length > 0 ? (vessel.x2 - vessel.x1) / length : 0, dz = length > 0 ? (vessel.z2 - vessel.z1) / length : 0;
    // From the middle outwards, to either side in turn.
    for (double offset = 0; offset <= length / 2; offset += kStretchStep)
        for (const double way : {1.0, -1.0}) {
            const double x = vessel.centreX() + way * offset * dx, z = vessel.centreZ() + way * offset * dz;
            if (clear(x, z))
                return {x, z, true};
        }
    return {vessel.centreX(), vessel.centreZ(), others.empty()};
}

WallOnLine wallOnLine(const PhantomWall& wall, const ProbeGeometry& probe)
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

int depthHolding(const WallOnLine& wall)
{
    const double deepest = wall.depth + wall.swing + 5000;
    return static_cast<int>(std::ceil(deepest / 10000)) * 10;
}

Aim<PlainRegion> plainRegion(const simulators::PciSimulatedPhantom& phantom, const ImagedField& field)
{
    if (phantom.speckleDensity() <= 0)
        return {std::nullopt, "the board's phantom has no speckle"};
    constexpr double kWidth = 10000, kHeight = 7000, kClear = 2000, kStep = 1000;
    // Clear of everything but speckle: its distance from the region's
    // rectangle more than kClear beyond its own reach.
    // `holed`: the points are left out of the region rather than kept clear of it.
    const auto clear = [&](const PlainRegion& r, bool holed) {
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
            if (!holed && !away(p.x, p.z, 0))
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
    // The points within reach of a region, left out of it with the 2 mm
    // about them; none where that takes more than a third of it.
    const auto holed = [&](PlainRegion region) -> std::optional<PlainRegion> {
        for (const auto& p : phantom.points()) {
            const double dx = std::max({region.x1 - p.x, 0.0, p.x - region.x2});
            const double dz = std::max({region.z1 - p.z, 0.0, p.z - region.z2});
            if (std::hypot(dx, dz) <= kClear)
                region.holes.push_back({p.x, p.z, kClear});
        }
        int kept = 0, all = 0;
        for (double z = region.z1; z <= region.z2; z += 250)
            for (double x = region.x1; x <= region.x2; x += 250, ++all)
                kept += region.holds(x, z);
        return 3 * kept >= 2 * all ? std::optional<PlainRegion>(region) : std::nullopt;
    };
    const auto overlaps = [&](const PlainRegion& region) {
        return field.overlapHolds(region.x1, region.z1, 500) && field.overlapHolds(region.x2, region.z1, 500) &&
               field.overlapHolds(region.x1, region.z2, 500) && field.overlapHolds(region.x2, region.z2, 500);
    };
    // Nearest the face first, where the speckle is brightest, from the centre outwards.
    for (double z = 8000; z + kHeight <= field.depth; z += kStep)
        for (double offset = 0; offset < 40000; offset += kStep)
            for (const double x : {offset, -offset - kWidth}) {
                const PlainRegion region{x, x + kWidth, z, z + kHeight, {}};
                if (overlaps(region) && clear(region, false))
                    return {region, {}};
            }
    // Else the points left out, in a region as narrow as 6 mm, about the
    // centre first.
    for (const double width : {kWidth, 8000.0, 6000.0})
        for (double z = 8000; z + kHeight <= field.depth; z += kStep)
            for (double offset = 0; offset < 40000; offset += kStep)
                for (const double x : {offset - width / 2, -offset - width / 2}) {
                    const PlainRegion region{x, x + width, z, z + kHeight, {}};
                    if (!overlaps(region) || !clear(region, true))
                        continue;
                    if (const auto left = holed(region))
                        return {*left, {}};
                }
    return {std::nullopt, "no plain 10 by 7 mm"};
}

ImagedField ImagedField::current()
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

ImagedField ImagedField::compound()
{
    ImagedField field = current();
    // The main frames steer symmetrically about the unsteered one: the
    // widest pair bounds where they all overlap, and near the array's end
    // a point lies in the lesser pairs' frames where the widest miss it.
    const int main = lumboGetParam("BXIQ Num Angles") - std::max(lumboGetParam("BXIQ Num Side Frames"), 0);
    const int widest = std::min(main / 2, 4);
    for (int pair = 1; pair <= widest; ++pair) {
        const double steer = lumboGetParam(format("BXIQ Angle %d", pair).c_str()) * std::numbers::pi / 180000;
        field.steers.insert(field.steers.end(), {-steer, steer});
    }
    return field;
}

bool ImagedField::overlapHolds(double x, double z, double margin) const
{
    if (!holds(x, z, margin))
        return false;
    for (const double steer : steers) {
        const BeamPlace at = probe.place(x, z, steer);
        const double lines = margin / probe.lineSpacing(std::max(at.along, 0.0));
        if (!(at.along >= margin && at.along <= depth - margin && at.line >= firstLine + lines &&
              at.line <= lastLine - lines))
            return false;
    }
    return true;
}

bool ImagedField::holds(double x, double z, double margin) const
{
    if (!valid())
        return false;
    const BeamPlace at = probe.place(x, z);
    const double lines = margin / probe.lineSpacing(std::max(at.along, 0.0));
    return at.along >= margin && at.along <= depth - margin && at.line >= firstLine + lines &&
           at.line <= lastLine - lines;
}

} // namespace lumbo_image
