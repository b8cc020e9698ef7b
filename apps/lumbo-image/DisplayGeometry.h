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

inline PixelMap pixelMap(int display)
{
    PixelMap map;
    const PixelSpot origin = pixelOf(display, 0, 0);
    const PixelSpot across = pixelOf(display, 10000, 0);
    const PixelSpot down = pixelOf(display, 0, 10000);
    if (!origin.valid || across.x == origin.x || down.y == origin.y)
        return map;
    map.dxPerPixel = 10000 / (across.x - origin.x);
    map.dzPerPixel = 10000 / (down.y - origin.y);
    map.x0 = -origin.x * map.dxPerPixel;
    map.z0 = -origin.y * map.dzPerPixel;
    map.valid = true;
    return map;
}

// The colour box's pixel bounds.
struct PixelBox {
    int left = 0, top = 0, right = -1, bottom = -1;
    bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

inline PixelBox colourBox(int display)
{
    int x[4] = {}, y[4] = {};
    PixelBox box;
    if (!lumboGetColorBox(display, x, y))
        return box;
    box = {*std::min_element(x, x + 4), *std::min_element(y, y + 4), *std::max_element(x, x + 4),
           *std::max_element(y, y + 4)};
    return box;
}

// The width a B display needs at its height to hold the whole field of view:
// the zoom fits the depth to the height and puts the probe's centre line at
// the middle, so the field's corners farthest from that line set it (a
// multiple of 8 pixels). The given width when the display has no field.
inline int wholeFieldWidth(int display, int width)
{
    int x[4] = {};
    int y[4] = {};
    if (!lumboGetROI(display, x, y))
        return width;
    int reach = 0;
    for (int corner = 0; corner < 4; ++corner)
        reach = std::max(reach, std::abs(x[corner] - width / 2));
    const int whole = 2 * reach + 2;
    return whole <= 0 ? width : (whole + 7) / 8 * 8;
}

// The width that holds the field a B display drew in `image`, no wider:
// the zoom puts the probe's centre line at the middle, so the lit pixel
// farthest from it sets it, with six pixels to spare for the speckle of
// later images (a multiple of 8 pixels). The scan conversion draws a curved
// probe's fan narrower than the corners of its rectangle reach, so the
// drawn image, not the corners, sizes it. The image's own width when too
// little of it is lit to be a field (a tenth) or the field reaches an edge
// (it may be cut there).
inline int drawnFieldWidth(const GreyImage& image)
{
    constexpr unsigned char kLit = 16;
    constexpr int kSpare = 6;
    int first = image.width;
    int last = -1;
    long lit = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.at(x, y) > kLit) {
                ++lit;
                first = std::min(first, x);
                last = std::max(last, x);
            }
    if (lit * 10 < long(image.width) * image.height || first == 0 || last == image.width - 1)
        return image.width;
    const int reach = std::max(image.width / 2 - first, last - image.width / 2) + kSpare;
    return std::min(image.width, (2 * reach + 2 + 7) / 8 * 8);
}

} // namespace lumbo_image
