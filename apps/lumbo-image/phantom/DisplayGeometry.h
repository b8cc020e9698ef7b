// Where a B display puts the phantom and its colour box, through the
// imaging SDK's plain functions.
#pragma once

#include "lumbo-image/phantom/PhantomPoint.h"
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

// The rows a display's picture takes at its current depth and `rows` high:
// those, or as many more as draw them no further apart than twice the σ of
// a point's echo along the beam, a multiple of 16. Rows further apart cut
// the echo in one row and draw a point off its place across a tilted beam
// by where that row cuts it. The given rows without a depth scale or B
// settings.
int pictureRows(int display, int rows);

// The width a B display needs at its height to hold the whole field of view:
// the zoom fits the depth to the height and puts the probe's centre line at
// the middle, so the field's corners farthest from that line set it (a
// multiple of 8 pixels). The given width when the display has no field.
int wholeFieldWidth(int display, int width);

// The width that holds the field a B display of `width` × `height` draws,
// whatever the phantom shows in it: the zoom puts the probe's centre line
// at the middle, so the outer lines' samples within the picture's height
// set it, each half a line's spacing wide, with six pixels to spare (a
// multiple of 8 pixels). The corners of the image rectangle reach below the
// picture on a curved probe, so they would give it broad margins. The given
// width when the display has no field yet. `prescan` says whether the
// display keeps a prescan image (a compound display keeps none).
int geometricFieldWidth(int display, bool prescan, int width, int height);

} // namespace lumbo_image
