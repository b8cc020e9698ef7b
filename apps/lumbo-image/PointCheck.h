// The board's point targets as B and compound B draw them: where the board
// puts them, and compound B against plain B.
#pragma once

#include "BeamWidth.h"
#include "Check.h"
#include "PointSpots.h"
#include "ProbeGeometry.h"
#include "simulators/PciSimulatedPhantom.h"

#include <limits>
#include <vector>

namespace lumbo_image {

// How far from where the board puts it the B image may show a point target
// under the array, µm; further by the array's ends, where the end cuts the
// apertures of the lines through it.
constexpr double kPointTolerance = 250.0;
// How much wider than the array and focus allow (BeamWidth) a point may be
// drawn across the beam.
constexpr double kWidthAllowance = 1.5;

// What the array allows a point at its place: how far from where the board
// puts it, and how wide across its line, it may be drawn (µm). Near the
// array's ends the end cuts the apertures of the lines through it to their
// inner part: such a beam is wider, comes from inside its line and crosses
// it at the transmit focus, leaning across it above and below, and the
// point is drawn off its place by up to a good part of the beam's width
// (0.65 mm half an element inside the linear probe's end, 60 mm deep).
// There the point may lie further off by the share of the aperture cut
// times the width the whole aperture gives, and be as wide as the aperture
// left gives.
//
// Another point less than √2 times the widest spot allowed there away
// (`nearest` µm) may overlap this one's: half-way between them each spot
// lies less than 12 dB below its top, and the two echoes, added in phase,
// need not fall 6 dB there. Where they do not, the other's echo pulls this
// one's top towards it or away by up to its level here (a beam of that
// width: 2^(−4 nearest² / width²)) times the distance between them: such a
// point may lie that much further off (`crowding`), and its width does not
// show.
struct PointAllowance {
    double offset = kPointTolerance;
    double width = 0;    // 0: no width known
    double crowding = 0; // beyond `offset`, where the spots do not part
};

PointAllowance pointAllowance(const BeamWidth& beam, const ProbeGeometry& probe, double x, double z,
                              double nearest = std::numeric_limits<double>::infinity());

// B: every point target of the board that the picture holds, where the
// board puts it: the peak near each, searched within 3 mm or half the way
// to the next point, placed between pixels; and no wider 6 dB below its
// peak, across its line, than the array and focus allow at its depth and
// place; a spot that does not part from a near neighbour's is held as
// `PointAllowance` says and its width left out, both counted.
Check checkPoints(int display, const simulators::PciSimulatedPhantom& phantom);

// Compound B: every angle drawn where its echoes came from, so that each
// of the board's point targets in the picture lies where B draws it (within
// 0.3 mm) and none comes out more than 3 dB fainter than in B: an angle
// drawn along other lines than it was fired on splits and dims the points.
Check checkPointsAgainstB(int display, const std::vector<DrawnPoint>& bPoints,
                          const simulators::PciSimulatedPhantom& phantom);

} // namespace lumbo_image
