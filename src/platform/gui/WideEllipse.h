#pragma once

#include "platform/WinGeometry.h"

#include <vector>

// The pixels of an ellipse drawn with a pen wider than one pixel: the pen is
// centred on the outline that a one-pixel pen draws in the box (through the
// centres of the box's outermost pixels) and reaches half its width to
// either side; the inside is what the pen leaves within that outline. A
// pixel belongs to a figure when its centre lies within it. A row's pen
// pixels are [outerLeft, outerRight) less [innerLeft, innerRight), an
// empty range where the pen covers the whole row.
struct WideEllipseRow {
    int y;
    int outerLeft;
    int outerRight;
    int innerLeft;
    int innerRight;
};

// The rows from top to bottom, only those of [firstRow, endRow); none for
// an empty box.
std::vector<WideEllipseRow> wideEllipseRows(const RECT& box, int penWidth, int firstRow, int endRow);
