#pragma once

#include "sysutil/UPoint.h"

class CWnd;

// The half-width of an ellipse drawn across a measured axis: set from the
// pointer's distance to the axis line (direct pointing) or stepped by the
// pointer's vertical motion (relative pointing), never below the minimum,
// and the two handles on the other axis that direct pointing can grab.
namespace EllipseWidth {

constexpr float kMinHalfWidth = 5.0f;
constexpr float kRelativeStep = 3.0f;

// Distance from the point to the straight line through a and b, in single
// precision, at least the minimum.
float FromPointer(const UPoint& a, const UPoint& b, const UPoint& point);

// One relative step: a pointer above lastY widens, below narrows. The pointer
// is then taken away from the zone's edges (the cursor is put there), and
// lastY becomes the reported row. Returns the new half-width.
float Step(float halfWidth, int& lastY, const UPoint& point, CWnd* zone);

// The handles on either side of the axis midpoint, truncated to pixels.
void Handles(const UPoint& a, const UPoint& b, float halfWidth, UPoint& first, UPoint& second);

// Circumference from two diameters: a 501-point polyline over a quarter of the
// ellipse at equal steps of its minor coordinate, four times.
double Circumference(double d1, double d2);

} // namespace EllipseWidth
