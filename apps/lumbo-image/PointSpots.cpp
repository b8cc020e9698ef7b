#include "PointSpots.h"

namespace lumbo_image {

GreyImage greyOf(const RgbImage& picture)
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

Spot spotNear(const GreyImage& image, double x, double y, double radius, int micronsX, int micronsY)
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

std::vector<DrawnPoint> drawnPoints(int display, const GreyImage& image,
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

PointAgreement comparePoints(const std::vector<DrawnPoint>& drawn, const std::vector<DrawnPoint>& reference)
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
