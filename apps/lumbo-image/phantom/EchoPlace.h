// Where an echo of the board's phantom shows along a line: it comes back at
// the board's own speed of sound and is placed at the speed the
// configuration gives ("soundvelocity"), so that with the two apart every
// depth along a line shows stretched by their ratio. The M lines are
// searched for the wall where it shows, and the colour box goes where the
// vessel's echoes come back.
#pragma once

#include "lumbo-image/phantom/PhantomTargets.h"
#include "lumbo-image/phantom/ProbeGeometry.h"
#include "simulators/PciSimulatedPhantom.h"

#include <utility>

namespace lumbo_image {

// Where an echo from `along` µm down a line shows, µm down it.
double shownAlong(const simulators::PciSimulatedPhantom& phantom, double along);
// Where the echo shown `shown` µm down a line comes from, µm down it.
double boardAlong(const simulators::PciSimulatedPhantom& phantom, double shown);
// How far the configuration's speed of sound stretches every depth down a
// line over the board's: shown = along × this. It asks the SDK: a loop
// over a picture's pixels takes it once.
double echoStretch(const simulators::PciSimulatedPhantom& phantom);

// The moving wall along its M line as the M lines show it.
WallOnLine shownWall(const simulators::PciSimulatedPhantom& phantom, const WallOnLine& wall);

// The depths down the wall's M line, as the lines show them, where its
// echo is looked for: the wall's swing as `shown` and `margin` µm either
// side, held short of the echo of a point target beside the line (within
// a beam's width) above or below the swing, which may be the stronger, but
// never short of the swing. From the first to the second.
std::pair<double, double> wallSearch(const simulators::PciSimulatedPhantom& phantom, const ProbeGeometry& probe,
                                     const WallOnLine& shown, double margin);

// The sample, at `frequency` Hz from the start of the line, that an echo
// from `along` µm down it comes back in.
double echoSample(const simulators::PciSimulatedPhantom& phantom, double along, double frequency);

} // namespace lumbo_image
