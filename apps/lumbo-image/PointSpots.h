// Point targets measured in a display's image: where the spot of each lies
// and how bright it is, to compare one mode's drawing of them with another's.
#pragma once

#include "DisplayGeometry.h"
#include "ImageGrab.h"
#include "PhantomPoint.h"
#include "PhantomTargets.h"
#include "simulators/PciSimulatedPhantom.h"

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

// The board's point targets `points` as a display draws them: each spot
// searched within 2 mm of where the point lies, or half the way to the
// nearest other point.
inline std::vector<DrawnPoint> drawnPoints(int display, const GreyImage& image,
                                           const simulators::PciSimulatedPhantom& phantom,
                                           const std::vector<PhantomPointTarget>& points)
{
    std::vector<DrawnPoint> drawn;
    const PixelMap map = pixelMap(display);
    int mx = 0, my = 0;
    if (!map.valid || !lumboGetMicronsPerPixel(display, &mx, &my))
        return drawn;
    for (const auto& point : points) {
        const PixelSpot seed = pixelOf(display, point.x, point.z);
        const Spot spot = spotNear(image, seed.x, seed.y, searchRadius(phantom, point, 2000), mx, my);
        drawn.push_back({map.x0 + spot.x * map.dxPerPixel, map.z0 + spot.y * map.dzPerPixel, spot.peak,
                         seed.valid && spot.found});
    }
    return drawn;
}

// How far one drawing of the points strays from another: the largest
// distance between the two spots of a point (µm) and the most any point's
// peak is fainter (dB); a point missing from either counts as lost.
struct PointAgreement {
    double offset = 0;
    double fainter = 0;
    bool whole = false;
};

inline PointAgreement comparePoints(const std::vector<DrawnPoint>& drawn, const std::vector<DrawnPoint>& reference)
{
    PointAgreement agreement{0, 0, !drawn.empty() && drawn.size() == reference.size()};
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
