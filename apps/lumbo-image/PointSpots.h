// Point targets measured in a display's image: where the spot of each lies
// and how bright it is, to compare one mode's drawing of them with another's.
#pragma once

#include "DisplayGeometry.h"
#include "ImageGrab.h"
#include "PhantomPoint.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace lumbo_image {

// The shipped displays spread 70 dB of echo ("DynRange 1") over the 255
// grey levels.
constexpr double kDbPerGrey = 70.0 / 255.0;

// The grey levels of a picture (a compound display gives its XRGB image only).
inline GreyImage greyOf(const RgbImage& picture)
{
    GreyImage image;
    image.width = picture.width;
    image.height = picture.height;
    image.pixels.resize(picture.pixels.size());
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            image.pixels[static_cast<std::size_t>(y) * picture.width + x] =
                static_cast<unsigned char>(picture.level(x, y));
    return image;
}

struct Spot {
    double x = 0, y = 0; // pixel, the spot's centre
    int peak = -1;       // its brightest grey
    bool found = false;
};

// The spot of the point target whose brightest pixel lies within `radius`
// µm of pixel (x, y): that peak, and the centre of the pixels about it
// within 6 dB of it. A point spreads further across the beam than along
// it; the window keeps to the one spot where targets lie 5 mm apart.
inline Spot spotNear(const GreyImage& image, double x, double y, double radius, int micronsX, int micronsY)
{
    constexpr double kAcross = 2000, kAlong = 600; // µm either side of the peak
    const FoundPoint peak = brightestNear(image, {x, y, true}, radius, micronsX, micronsY);
    if (!peak.found || peak.grey <= 0)
        return {};
    const int floor = peak.grey - static_cast<int>(std::lround(6.0 / kDbPerGrey));
    const int rx = static_cast<int>(kAcross / micronsX);
    const int ry = static_cast<int>(kAlong / micronsY);
    double weight = 0, sumX = 0, sumY = 0;
    for (int v = peak.y - ry; v <= peak.y + ry; ++v)
        for (int u = peak.x - rx; u <= peak.x + rx; ++u) {
            if (!image.contains(u, v) || image.at(u, v) <= floor)
                continue;
            const double w = image.at(u, v) - floor;
            weight += w;
            sumX += w * u;
            sumY += w * v;
        }
    return {sumX / weight, sumY / weight, peak.grey, true};
}

// A phantom point as a display draws it: the spot's centre in µm across and
// down from the centre of the array face, and its peak grey.
struct DrawnPoint {
    double lateral = 0, depth = 0;
    int peak = -1;
    bool found = false;
};

// The phantom's row of points at 30 mm, 5 mm apart, in a display of the
// linear probe: each spot searched within 2 mm of where the point lies.
inline std::vector<DrawnPoint> drawnRow(int display, const GreyImage& image)
{
    constexpr double kRowDepth = 30000, kSearch = 2000;
    std::vector<DrawnPoint> row;
    const PixelMap map = pixelMap(display);
    int mx = 0, my = 0;
    if (!map.valid || !lumboGetMicronsPerPixel(display, &mx, &my))
        return row;
    for (const double lateral : {-10000.0, -5000.0, 0.0, 5000.0, 10000.0}) {
        const PixelSpot seed = pixelOf(display, lateral, kRowDepth);
        const Spot spot = spotNear(image, seed.x, seed.y, kSearch, mx, my);
        row.push_back({map.x0 + spot.x * map.dxPerPixel, map.z0 + spot.y * map.dzPerPixel, spot.peak,
                       seed.valid && spot.found});
    }
    return row;
}

// How far one drawing of the row strays from another: the largest distance
// between the two spots of a point (µm) and the most any point's peak is
// fainter (dB); a point missing from either counts as lost.
struct RowAgreement {
    double offset = 0;
    double fainter = 0;
    bool whole = false;
};

inline RowAgreement compareRows(const std::vector<DrawnPoint>& drawn, const std::vector<DrawnPoint>& reference)
{
    RowAgreement agreement{0, 0, !drawn.empty() && drawn.size() == reference.size()};
    for (std::size_t i = 0; agreement.whole && i < drawn.size(); ++i) {
        if (!drawn[i].found || !reference[i].found) {
            agreement.whole = false;
            break;
        }
        agreement.offset = std::max(agreement.offset, std::hypot(drawn[i].lateral - reference[i].lateral,
                                                                 drawn[i].depth - reference[i].depth));
        agreement.fainter = std::max(agreement.fainter, (reference[i].peak - drawn[i].peak) * kDbPerGrey);
    }
    return agreement;
}

} // namespace lumbo_image
