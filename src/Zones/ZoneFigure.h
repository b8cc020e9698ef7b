#pragma once

#include "platform/WinGeometry.h"
#include "platform/gui/GdiTypes.h"

#include <vector>

class CDC;

// A closed figure filled in one colour and outlined edge by edge, the edges
// from corner i to corner i + 1 alternating between the two edge colours,
// the first edge in evenEdge. The previous pen and brush stay selected.
void DrawZoneFigure(CDC* dc, const std::vector<POINT>& corners, COLORREF fill, COLORREF evenEdge, COLORREF oddEdge);
