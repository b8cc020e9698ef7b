// Where a B display puts the phantom and its colour box, through the
// imaging SDK's plain functions.
#pragma once

#include "PhantomPoint.h"
#include "lumbo/lumbo.h"

#include <algorithm>
#include <cstdlib>

namespace lumbo_image {

// Where a B display of a linear probe puts the phantom: pixel to µm across
// and down, the inverse of pixelOf.
struct PixelMap {
    double x0 = 0, dxPerPixel = 0, z0 = 0, dzPerPixel = 0;
    bool valid = false;

    double lateral(int x) const { return x0 + x * dxPerPixel; }
    double depth(int y) const { return z0 + y * dzPerPixel; }
};

PixelMap pixelMap(int display);

// The colour box's pixel bounds.
struct PixelBox {
    int left = 0, top = 0, right = -1, bottom = -1;
    bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

PixelBox colourBox(int display);

// The width a B display needs at its height to hold the whole field of view:
// the zoom fits the depth to the height and puts the probe's centre line at
// the middle, so the field's corners farthest from that line set it (a
// multiple of 8 pixels). The given width when the display has no field.
int wholeFieldWidth(int display, int width);

// The width that holds the field a B display drew in `image`, no wider:
// the zoom puts the probe's centre line at the middle, so the lit pixel
// farthest from it sets it, with six pixels to spare for the speckle of
// later images (a multiple of 8 pixels). The scan conversion draws a curved
// probe's fan narrower than the corners of its rectangle reach, so the
// drawn image, not the corners, sizes it. The image's own width when too
// little of it is lit to be a field (a tenth) or the field reaches an edge
// (it may be cut there).
int drawnFieldWidth(const GreyImage& image);

} // namespace lumbo_image
