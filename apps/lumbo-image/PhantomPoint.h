// Finds a phantom's point target in a B display's 8-bit image, through the
// imaging SDK's plain functions alone: where the display should draw a
// position below the probe, and the brightest pixel around there.
#pragma once

#include "ProbeGeometry.h"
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
    int median() const
    {
        if (pixels.empty())
            return 0;
        std::vector<unsigned char> sorted(pixels);
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        return sorted[sorted.size() / 2];
    }
};

// The display's current 8-bit image; empty when the display has none.
inline GreyImage grabGrey(int display)
{
    GreyImage image;
    int width = 0;
    int height = 0;
    if (!lumboGetDisplayDimensions(display, &width, &height) || width <= 0 || height <= 0)
        return image;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height);
    void* buffer = pixels.data();
    if (!lumboGetBwImage(display, &buffer, 0))
        return image;
    image.width = width;
    image.height = height;
    image.pixels = std::move(pixels);
    return image;
}

// Pixel position (fractional) of a spot in a B display.
struct PixelSpot {
    double x = 0;
    double y = 0;
    bool valid = false;
};

// The spot `along` µm down line `line` (in elements, fractional) of the
// current probe.
inline PixelSpot pixelOfLine(int display, double line, double along)
{
    PixelSpot spot;
    const int frequency = lumboGetParam("b-sampl freq");
    int speed = lumboGetParam("soundvelocity");
    if (speed < 1)
        speed = 1540;
    if (frequency <= 0)
        return spot;
    const double sample = along / (speed * 1e6 / (2.0 * frequency));
    const int line0 = static_cast<int>(std::floor(line));
    const int sample0 = static_cast<int>(std::floor(sample));
    int x[2][2] = {};
    int y[2][2] = {};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            if (!lumboGetPixelCoordinates(display, line0 + i, sample0 + j, &x[i][j], &y[i][j], 0, 0))
                return spot;
    // Interpolated between the four neighbouring line and sample positions.
    const double fl = line - line0;
    const double fs = sample - sample0;
    const auto blend = [&](int (&v)[2][2]) {
        return (1 - fl) * ((1 - fs) * v[0][0] + fs * v[0][1]) + fl * ((1 - fs) * v[1][0] + fs * v[1][1]);
    };
    spot.x = blend(x);
    spot.y = blend(y);
    spot.valid = true;
    return spot;
}

// The spot lateral µm beside the probe's centre line and depth µm below
// the middle of its face, through the probe's own geometry.
inline PixelSpot pixelOf(int display, double lateral, double depth)
{
    const ProbeGeometry probe = ProbeGeometry::current();
    if (!probe.valid())
        return {};
    const BeamPlace at = probe.place(lateral, depth);
    return pixelOfLine(display, at.line, at.along);
}

struct FoundPoint {
    int x = 0;
    int y = 0;
    int grey = -1;
    double offset = 0;  // distance from the expected spot, µm
    bool found = false;
};

// The brightest pixel within radius µm of the spot.
inline FoundPoint brightestNear(const GreyImage& image, const PixelSpot& spot, double radius, int micronsX,
                                int micronsY)
{
    FoundPoint best;
    if (!spot.valid || micronsX <= 0 || micronsY <= 0)
        return best;
    const int rx = static_cast<int>(std::ceil(radius / micronsX));
    const int ry = static_cast<int>(std::ceil(radius / micronsY));
    const int cx = static_cast<int>(std::lround(spot.x));
    const int cy = static_cast<int>(std::lround(spot.y));
    for (int y = cy - ry; y <= cy + ry; ++y)
        for (int x = cx - rx; x <= cx + rx; ++x) {
            if (!image.contains(x, y))
                continue;
            const double offset = std::hypot((x - spot.x) * micronsX, (y - spot.y) * micronsY);
            if (offset > radius || image.at(x, y) <= best.grey)
                continue;
            best = {x, y, image.at(x, y), offset, true};
        }
    return best;
}

// The phantom's point at depth µm on the centre line, searched within 3 mm.
inline FoundPoint findCentrePoint(int display, const GreyImage& image, double depth)
{
    int mx = 0;
    int my = 0;
    lumboGetMicronsPerPixel(display, &mx, &my);
    return brightestNear(image, pixelOf(display, 0.0, depth), 3000.0, mx, my);
}

} // namespace lumbo_image
