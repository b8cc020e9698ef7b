#pragma once

#include "sysutil/UPoint.h"

#include <vector>

// Orders boundary points by their angle around a centre, the last stage of the
// follicle boundary engine.
class FollicleBoundaryOrder {
public:
    // The angle of (dx, dy) in [0, 2 pi); the centre itself has angle 0.
    static double angleOf(double dx, double dy);

    // Copies points into out by ascending angle around centre; among equal
    // angles the later point comes first.
    static void SortXYInAngleSequence(const std::vector<UPoint>& points, const UPoint& centre,
                                      std::vector<UPoint>& out);
};
