// Finds a phantom's point target in a B display's 8-bit image, through the
// imaging SDK's plain functions alone: where the display should draw a
// position below the probe, and the brightest pixel around there.
#pragma once

#include "lumbo-image/phantom/ProbeGeometry.h"
#include "lumbo/lumbo.h"
#include "simulators/PciSimulatedPhantom.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace lumbo_image {

struct GreyImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;
    // The dB a grey level stands for on the display drawn: its dynamic
    // range over its 255 greys (the shipped displays' 70 dB unless told).
    double dbPerGrey = 70.0 / 255.0;
    // The grey the converter's full scale draws at: an echo past it is cut
    // there, and its top is as flat as one drawn white.
    int fullScale = 255;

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

// Which pixels of a display's image a search keeps to; an empty one keeps
// them all.
using PixelKeep = std::function<bool(int, int)>;

// The brightest pixel within radius µm of the spot, of those `keep` keeps.
FoundPoint brightestNear(const GreyImage& image, const PixelSpot& spot, double radius, int micronsX,
                         int micronsY, const PixelKeep& keep = {});

// Where a point target lies inside a cyst of the board, the pixels of its
// own picture: those whose echo comes from the cyst at least `width` µm (a
// beam's width, at the point's depth) inside its wall, wherever the
// board's speed of sound draws them. The speckle beyond the wall is no
// part of the point's spot, and its echo, spread that far into the cyst,
// lies 24 dB under its own level there: it neither pulls the point's top
// nor tells the speckle about it. Keeps every pixel (empty) for a point in
// no cyst, or in one whose wall lies under a width and kCystKeepsLeast
// from it: so kept, the interior about it would be too small to hold its
// top wherever the pixels sample it.
constexpr double kCystKeepsLeast = 250;
PixelKeep cystInterior(int display, const simulators::PciSimulatedPhantom& phantom,
                       const simulators::PciSimulatedPhantom::Point& point, double width);

// The phantom's point at depth µm on the centre line, searched within 3 mm.
FoundPoint findCentrePoint(int display, const GreyImage& image, double depth);

} // namespace lumbo_image
