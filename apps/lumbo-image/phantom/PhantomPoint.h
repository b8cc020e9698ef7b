// Finds a phantom's point target in a B display's 8-bit image, through the
// imaging SDK's plain functions alone: where the display should draw a
// position below the probe, and the brightest pixel around there.
#pragma once

#include "lumbo-image/phantom/ProbeGeometry.h"
#include "lumbo/lumbo.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace lumbo_image {

struct GreyImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;

    unsigned char at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // The median grey of the image.
    int median() const;
};

// The display's current 8-bit image; empty when the display has none.
GreyImage grabGrey(int display);

// Pixel position (fractional) of a spot in a B display.
struct PixelSpot {
    double x = 0;
    double y = 0;
    bool valid = false;
};

// The spot `along` µm down line `line` (in elements, fractional) of the
// current probe.
PixelSpot pixelOfLine(int display, double line, double along);

// The spot lateral µm beside the probe's centre line and depth µm below
// the middle of its face, through the probe's own geometry.
PixelSpot pixelOf(int display, double lateral, double depth);

struct FoundPoint {
    int x = 0;
    int y = 0;
    int grey = -1;
    double offset = 0;  // distance from the expected spot, µm
    bool found = false;
};

// The brightest pixel within radius µm of the spot.
FoundPoint brightestNear(const GreyImage& image, const PixelSpot& spot, double radius, int micronsX,
                         int micronsY);

// The phantom's point at depth µm on the centre line, searched within 3 mm.
FoundPoint findCentrePoint(int display, const GreyImage& image, double depth);

} // namespace lumbo_image
