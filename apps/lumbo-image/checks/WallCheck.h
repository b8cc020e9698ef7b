// M: the moving wall as the M lines show it, against the wall as the board
// moves it.
#pragma once

#include "lumbo-image/checks/Check.h"
#include "lumbo-image/session/MLines.h"
#include "lumbo-image/phantom/PhantomMotion.h"
#include "lumbo-image/phantom/PhantomTargets.h"
#include "lumbo-image/session/TimeStrip.h"
#include "simulators/PciSimulatedPhantom.h"

#include <vector>

namespace lumbo_image {

// The wall's row in each column of an M strip, oldest first, searched
// between rows top and bottom; not a number where a column is black (a
// line lost, left at its time).
std::vector<double> stripWallRows(const Strip& strip, int top, int bottom);

// M: the moving wall's swing and depth along the newest five seconds of M
// lines and its period along the strip's rows, against the wall as the
// board moves it, seen along the M line. A line lost (not a number) is
// left out at its time, as a black column of the strip is, and the lines
// lost are named: the figures are those of the lines that came.
Check checkWall(const std::vector<double>& lines, const std::vector<double>& stripRows, const PhantomWall& wall,
                const WallOnLine& onLine);

// The wall the M line was aimed at, checked on the lines followed: searched
// for where its echo shows at the configured speed of sound, the figures
// those the lines show, held to the board's own.
Check checkWallOf(const simulators::PciSimulatedPhantom& phantom, const WallTrace* trace);

} // namespace lumbo_image
