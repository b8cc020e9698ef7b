// What of the imaged board's phantom lies in the picture, and where a mode's
// M line or Doppler gate goes to meet it: the point targets, a moving wall,
// a vessel and a stretch of plain speckle, read from the phantom the board
// images, placed through the probe's own geometry.
#pragma once

#include "lumbo-image/phantom/PhantomMotion.h"
#include "lumbo-image/phantom/ProbeGeometry.h"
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
    // The steerings of compound B's steered frames, radians, in pairs from
    // the least steered; none for a plain picture.
    std::vector<double> steers;

    // The current probe's field at the current depth.
    static ImagedField current();
    // The same, with the steerings of the presets' compound frames.
    static ImagedField compound();
    bool valid() const { return probe.valid() && lastLine > firstLine && depth > 0; }
    // Whether (x, z) lies in the picture at least `margin` µm inside its edges.
    bool holds(double x, double z, double margin = 0) const;
    // Whether every steered frame holds it so too: where they all overlap.
    bool overlapHolds(double x, double z, double margin = 0) const;
};

using PhantomPointTarget = simulators::PciSimulatedPhantom::Point;

// Whether the −6 dB spot of a point the field holds lies inside the B
// display's picture: the spot as wide across its beam as the aperture its
// line keeps at the array's ends allows, as long along it as the pulse.
bool spotInPicture(const ImagedField& field, const PhantomPointTarget& point);

// The phantom's point targets that the picture holds with their whole spot.
std::vector<PhantomPointTarget> pointsInPicture(const simulators::PciSimulatedPhantom& phantom,
                                                const ImagedField& field);
// How many more lie in the picture, their spots cut by its edges.
int pointsAtPictureEdges(const simulators::PciSimulatedPhantom& phantom, const ImagedField& field);

// How far from a point target to search for its spot: at most `most` µm
// and short of half the way to the board's nearest other point.
double searchRadius(const simulators::PciSimulatedPhantom& phantom, const PhantomPointTarget& point,
                    double most);

// A target a mode aims at, or why it has none.
template <typename Target>
struct Aim {
    std::optional<Target> target;
    std::string missing; // "no moving wall", ...
};

// The first moving wall with a stretch of at least a millimetre under the
// picture, a millimetre clear of its sides and of the wall's ends, cut to
// that stretch; `depth` µm may lie below the picture (the M mode images
// deep enough for it).
Aim<PhantomWall> movingWall(const simulators::PciSimulatedPhantom& phantom, const ImagedField& field);

// Which vessels a mode aims at: the first of steady flow; or (a spectrum
// follows a pulsing flow through its cycle) the first flowing one, steady
// or pulsing, before any still one whatever the board's order; or (the
// colour box, which holds every vessel in it) the first of any flow, in the
// board's order.
enum class VesselChoice { Steady, PulsingToo, AnyFlow };

// The first vessel of steady flow with a stretch of its axis of at least a
// millimetre in the picture, a millimetre inside its edges, cut to that
// stretch.
Aim<PhantomVessel> vesselInPicture(const simulators::PciSimulatedPhantom& phantom, const ImagedField& field,
                                   VesselChoice choice = VesselChoice::Steady);
// The same of any flow, steady or pulsing: where the colour box goes, in
// the board's order of its vessels whatever the speed of sound.
Aim<PhantomVessel> flowInPicture(const simulators::PciSimulatedPhantom& phantom, const ImagedField& field);

// Where a Doppler gate goes on a vessel (its axis held in the picture, as
// vesselInPicture cuts it): the point of its axis nearest the middle from
// which a gate `size` µm long down the line, and `reach` µm to either side
// of it (the beam's width), meets the blood of no other vessel that flows,
// so that its spectrum shows this vessel's flow alone; the middle where no
// point is clear of them (`alone` false).
struct GateSpot {
    double x = 0, z = 0;
    bool alone = true;
};

GateSpot gateSpot(const simulators::PciSimulatedPhantom& phantom, const PhantomVessel& vessel,
                  const ProbeGeometry& probe, double size, double reach);

// Where a moving wall lies along the M line through its middle: the line,
// the depth along it of the wall at rest and how far the wall's echo swings
// along it (the wall moves straight down, the line may slant).
struct WallOnLine {
    double line = 0;
    double depth = 0;
    double swing = 0;
};

WallOnLine wallOnLine(const PhantomWall& wall, const ProbeGeometry& probe);

// The depth a mode must image down to for the wall to lie in its picture
// with room below, in whole centimetres (mm).
int depthHolding(const WallOnLine& wall);

// A stretch of the phantom with speckle alone, µm: no point, cyst, vessel
// or wall within 2 mm of it, where every frame of the field overlaps
// (a compound picture's frames even the speckle out there alone). Where
// the overlap is too narrow for such a stretch beside the board's points
// (a small array's), the points within it are left out, each with the
// 2 mm about it (`holes`), so long as two thirds of it is left.
struct PlainRegion {
    struct Hole {
        double x = 0, z = 0, radius = 0;
    };
    double x1 = 0, x2 = 0, z1 = 0, z2 = 0;
    std::vector<Hole> holes;
    bool holds(double x, double z) const
    {
        return x >= x1 && x <= x2 && z >= z1 && z <= z2 &&
               std::none_of(holes.begin(), holes.end(),
                            [&](const Hole& hole) { return std::hypot(x - hole.x, z - hole.z) <= hole.radius; });
    }
};

Aim<PlainRegion> plainRegion(const simulators::PciSimulatedPhantom& phantom, const ImagedField& field);

} // namespace lumbo_image
