#pragma once

#include "sysutil/UPoint.h"

#include <vector>

namespace CardinalSpline {

// A smooth curve of `wanted` integer points through points[1] .. points[count - 2];
// the first and last input points only steer it. Returns the number of points
// in `out`: 0 for fewer than 4 input or wanted points, or when the chords
// leave a tangent undefined (runs of coincident points).
unsigned Interpolate(const UPoint* points, unsigned count, float tension, std::vector<UPoint>& out,
                     unsigned wanted);

}  // namespace CardinalSpline
