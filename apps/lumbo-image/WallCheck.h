// M: the moving wall as the M lines show it, against the wall as the board
// moves it.
#pragma once

#include "Check.h"
#include "MLines.h"
#include "PhantomMotion.h"
#include "PhantomTargets.h"
#include "simulators/PciSimulatedPhantom.h"

#include <vector>

namespace lumbo_image {

// M: the moving wall's period, swing and depth along the newest five
// seconds of M lines, against the wall as the board moves it, seen along
// the M line.
Check checkWall(const std::vector<double>& lines, int gaps, const PhantomWall& wall,
                const WallOnLine& onLine);

// The wall the M line was aimed at, checked on the lines followed.
Check checkWallOf(const simulators::PciSimulatedPhantom& phantom, const WallTrace* trace);

} // namespace lumbo_image
