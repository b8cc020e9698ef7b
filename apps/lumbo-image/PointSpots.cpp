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

double peakVertex(const GreyImage& image, int px, int py, int dx, int dy)
{
    if (!image.contains(px, py))
        return 0;
    const int floor = image.at(px, py) - static_cast<int>(12.0 / kDbPerGrey);
    double s[5] = {}, t[3] = {};
    for (int k = -6; k <= 6; ++k) {
        const int x = px + k * dx, y = py + k * dy;
        if (!image.contains(x, y) || image.at(x, y) <= floor)
            continue;
        // Only the spot's own flanks, falling away from its peak.
        const int back = k > 0 ? -1 : 1;
        if (k != 0 && image.at(x, y) > image.at(x + back * dx, y + back * dy))
            continue;
        const double v = image.at(x, y);
        double power = 1;
        for (double& sum : s) {
            sum += power;
            power *= k;
        }
        t[0] += v;
        t[1] += v * k;
        t[2] += v * k * k;
    }
    // Least squares v = a + b k + c k², by Cramer's rule.
    const auto det = [](const double (&m)[3][3]) {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    const double m[3][3] = {{s[0], s[1], s[2]}, {s[1], s[2], s[3]}, {s[2], s[3], s[4]}};
    const double d = det(m);
    if (std::abs(d) < 1e-9)
        return 0;
    double mb[3][3], mc[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            mb[r][c] = c == 1 ? t[r] : m[r][c];
            mc[r][c] = c == 2 ? t[r] : m[r][c];
        }
    const double b = det(mb) / d, c = det(mc) / d;
    return c < 0 ? std::clamp(-b / (2 * c), -1.5, 1.5) : 0;
}

PixelSpot peakBetweenPixels(const GreyImage& image, int px, int py, double dirX, double dirY, double radius,
                            int micronsX, int micronsY)
{
    if (!image.contains(px, py) || micronsX <= 0 || micronsY <= 0)
        return {};
    const PixelSpot apart{px + peakVertex(image, px, py, 1, 0), py + peakVertex(image, px, py, 0, 1), true};
    const double norm = std::hypot(dirX, dirY);
    if (!(norm > 0))
        return apart;
    const double ax = dirX / norm, ay = dirY / norm;
    // A beam straight down the rows: the row through the peak runs along
    // the arc.
    if (std::abs(ax) * radius < micronsY / 2)
        return apart;
    const int floor = image.at(px, py) - static_cast<int>(std::lround(12.0 / kDbPerGrey));
    const int rx = static_cast<int>(radius / micronsX);
    const int ry = static_cast<int>(radius / micronsY);
    // The echo across the beam, summed along it: strips a pixel wide at s
    // µm across the beam from the peak pixel, each the sum of the echo
    // amplitudes of the pixels in it, however the rows cut the arc.
    const double strip = std::min(micronsX, micronsY);
    const int strips = static_cast<int>(radius / strip) + 1;
    std::vector<double> across(static_cast<std::size_t>(2 * strips + 1), 0.0);
    for (int v = -ry; v <= ry; ++v)
        for (int u = -rx; u <= rx; ++u) {
            const int x = px + u, y = py + v;
            const double X = u * micronsX, Y = v * micronsY;
            if (!image.contains(x, y) || image.at(x, y) <= floor || std::hypot(X, Y) > radius)
                continue;
            const int k = static_cast<int>(std::lround((X * ay - Y * ax) / strip));
            across[static_cast<std::size_t>(k + strips)] += std::pow(10.0, image.at(x, y) * kDbPerGrey / 20);
        }
    const auto top = std::max_element(across.begin() + 1, across.end() - 1);
    if (top == across.begin() + 1 || top == across.end() - 2 || !(*(top - 1) > 0) || !(*(top + 1) > 0))
        return apart;
    // A Gaussian's logarithm is a parabola: its vertex through the three
    // strips about the top.
    const double l = std::log(*(top - 1)), m = std::log(*top), r = std::log(*(top + 1));
    const double curve = l - 2 * m + r;
    if (!(curve < 0))
        return apart;
    const double s = (std::distance(across.begin(), top) - strips + (l - r) / (2 * curve)) * strip;
    // Along the beam the top spans a row or two where the pixels are
    // coarse: the column's vertex, the part of it along the beam.
    const double t = (apart.y - py) * micronsY * ay + (apart.x - px) * micronsX * ax;
    return {px + (s * ay + t * ax) / micronsX, py + (-s * ax + t * ay) / micronsY, true};
}

double widthAt6Db(const GreyImage& image, double x, double y, double dirX, double dirY, int micronsX, int micronsY,
                  double reach)
{
    const auto grey = [&](double u, double v) {
        const int u0 = static_cast<int>(std::floor(u)), v0 = static_cast<int>(std::floor(v));
        if (!image.contains(u0, v0) || !image.contains(u0 + 1, v0 + 1))
            return -1.0;
        const double fu = u - u0, fv = v - v0;
        return (1 - fv) * ((1 - fu) * image.at(u0, v0) + fu * image.at(u0 + 1, v0)) +
               fv * ((1 - fu) * image.at(u0, v0 + 1) + fu * image.at(u0 + 1, v0 + 1));
    };
    const double peak = grey(x, y);
    if (peak <= 0)
        return 0;
    const double floor = peak - 6.0 / kDbPerGrey;
    // µm a step of a tenth of a pixel, along the direction.
    const double step = 0.1 * std::hypot(dirX * micronsX, dirY * micronsY);
    double width = 0;
    for (int side : {-1, 1}) {
        double walked = 0, last = peak;
        for (int k = 1; walked < reach; ++k) {
            const double level = grey(x + side * 0.1 * k * dirX, y + side * 0.1 * k * dirY);
            if (level < 0)
                break;
            if (level <= floor) {
                // Where between the last step and this one it crossed.
                walked += step * (last - floor) / std::max(last - level, 1e-9);
                break;
            }
            last = level;
            walked += step;
        }
        width += std::min(walked, reach);
    }
    return width;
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
