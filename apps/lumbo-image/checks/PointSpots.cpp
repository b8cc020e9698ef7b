#include "lumbo-image/checks/PointSpots.h"

#include "lumbo-image/phantom/EchoPlace.h"
#include "lumbo-image/checks/LeastSquares.h"

#include <map>
#include <utility>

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

int fullScaleGrey(const GreyScale& scale)
{
    return static_cast<int>(
        std::min<long>(kWhiteGrey, std::lround((kConverterFullScaleDb - scale.rejectDb) / scale.dbPerGrey)));
}

GreyImage onScale(GreyImage image, const wchar_t* type)
{
    const GreyScale scale = displayGreyScale(type);
    image.dbPerGrey = scale.dbPerGrey;
    image.fullScale = fullScaleGrey(scale);
    return image;
}

Spot spotNear(const GreyImage& image, double x, double y, double radius, int micronsX, int micronsY,
              const std::vector<PixelSpot>& others, const PixelKeep& keep)
{
    constexpr double kAcross = 2000, kAlong = 600; // µm either side of the peak
    const FoundPoint peak = brightestNear(image, {x, y, true}, radius, micronsX, micronsY, keep);
    if (!peak.found || peak.grey <= 0)
        return {};
    const int floor = peak.grey - static_cast<int>(std::lround(6.0 / image.dbPerGrey));
    const int rx = static_cast<int>(kAcross / micronsX);
    const int ry = static_cast<int>(kAlong / micronsY);
    const auto distance = [&](double u, double v, double px, double py) {
        return std::hypot((u - px) * micronsX, (v - py) * micronsY);
    };
    double weight = 0, sumX = 0, sumY = 0;
    for (int v = peak.y - ry; v <= peak.y + ry; ++v)
        for (int u = peak.x - rx; u <= peak.x + rx; ++u) {
            if (!image.contains(u, v) || image.at(u, v) <= floor || (keep && !keep(u, v)))
                continue;
            // A pixel nearer another target's place is that one's.
            const double own = distance(u, v, x, y);
            if (std::any_of(others.begin(), others.end(),
                            [&](const PixelSpot& other) { return distance(u, v, other.x, other.y) < own; }))
                continue;
            const double w = image.at(u, v) - floor;
            weight += w;
            sumX += w * u;
            sumY += w * v;
        }
    if (!(weight > 0))
        return {};
    return {sumX / weight, sumY / weight, peak.grey, true};
}

double peakVertex(const GreyImage& image, int px, int py, int dx, int dy)
{
    if (!image.contains(px, py))
        return 0;
    const int floor = image.at(px, py) - static_cast<int>(12.0 / image.dbPerGrey);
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

namespace {

// Where a point's echo peaks down the column through its brightest pixel
// (px, py), in rows from it. The echo spans two or three rows, the ones
// beside the peak often 15 to 40 dB below it: the parabola through the
// peak and both of them, exact for the envelope's Gaussian in grey levels.
// Where either lies off the picture or below its floor, the column's
// flanks (peakVertex).
double echoVertex(const GreyImage& image, int px, int py)
{
    if (!image.contains(px, py - 1) || !image.contains(px, py + 1))
        return peakVertex(image, px, py, 0, 1);
    const double above = image.at(px, py - 1), peak = image.at(px, py), below = image.at(px, py + 1);
    const double curve = (above + below) / 2 - peak;
    if (above <= 0 || below <= 0 || !(curve < 0))
        return peakVertex(image, px, py, 0, 1);
    return std::clamp((above - below) / (4 * curve), -0.5, 0.5);
}

// The pixels of a spot: those 4-connected to its brightest pixel (px, py)
// brighter than `floor`, within `box` pixels of it either way.
std::vector<std::pair<int, int>> spotPixels(const GreyImage& image, int px, int py, int floor, int boxX, int boxY)
{
    std::vector<std::pair<int, int>> spot{{px, py}}, open{{px, py}};
    std::vector<char> seen(static_cast<std::size_t>((2 * boxX + 1) * (2 * boxY + 1)), 0);
    const auto mark = [&](int x, int y) -> char& {
        return seen[static_cast<std::size_t>((y - py + boxY) * (2 * boxX + 1) + (x - px + boxX))];
    };
    mark(px, py) = 1;
    while (!open.empty()) {
        const auto [x, y] = open.back();
        open.pop_back();
        for (const auto& [nx, ny] : {std::pair{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}}) {
            if (std::abs(nx - px) > boxX || std::abs(ny - py) > boxY || !image.contains(nx, ny) || mark(nx, ny) ||
                image.at(nx, ny) <= floor)
                continue;
            mark(nx, ny) = 1;
            spot.push_back({nx, ny});
            open.push_back({nx, ny});
        }
    }
    return spot;
}

// The echo of a point about its brightest pixel (px, py) fitted with its
// profile, the pixels `floorDb` below the peak and brighter, within
// `across` µm of it across the beam (ax, ay a unit step along it): along
// the beam the pulse's Gaussian envelope of σ `echoSigma` µm, which in grey
// levels, being logarithmic, is a parabola of known curvature; across it a
// parabola of the beam's own width. Where the top lies, µm along and across
// the beam from the pixel; not found when the spot lies in one row or the
// fit does not hold.
struct EchoTop {
    double along = 0, across = 0;
    bool found = false;
};

// The most of a fitted top's place across the beam its lean may take.
constexpr double kMostLean = 0.3;

EchoTop fitEcho(const GreyImage& image, int px, int py, double ax, double ay, double across, int micronsX,
                int micronsY, double echoSigma, double floorDb)
{
    constexpr double kAlong = 600; // µm either side of the peak: the echo fades within a few σ
    const int floor = image.at(px, py) - static_cast<int>(std::lround(floorDb / image.dbPerGrey));
    const int boxX = static_cast<int>(across / micronsX) + 1, boxY = static_cast<int>(across / micronsY) + 1;
    const double sigma = echoSigma / 1000;
    const double alongCurve = 20 / std::log(10.0) / (2 * sigma * sigma) / image.dbPerGrey; // greys a mm²
    LeastSquares<5> fit;
    LeastSquares<4> straight; // the same without the lean
    std::map<int, int> perRow;
    for (const auto& [x, y] : spotPixels(image, px, py, floor, boxX, boxY)) {
        const int grey = image.at(x, y);
        if (grey <= 0 || grey >= image.fullScale)
            continue;
        const double X = (x - px) * micronsX / 1000.0, Y = (y - py) * micronsY / 1000.0;
        const double a = X * ax + Y * ay, b = X * ay - Y * ax; // mm along and across the beam
        if (std::abs(a) * 1000 > kAlong || std::abs(b) * 1000 > across)
            continue;
        // grey + alongCurve a² = c + α a + β b − q b² − r a b, the last
        // term a beam that leans off its line (an aperture the array's end
        // cuts).
        fit.add({1.0, a, b, -b * b, -a * b}, grey + alongCurve * a * a);
        straight.add({1.0, a, b, -b * b}, grey + alongCurve * a * a);
        ++perRow[y];
    }
    // The rows must fix where along the beam the point lies: a spot in one
    // row tells it only from the tilt, which a row cutting the echo off its
    // centre confounds.
    const auto rows = std::count_if(perRow.begin(), perRow.end(), [](const auto& row) { return row.second >= 3; });
    double c[5] = {};
    if (rows < 2 || !fit.solve(c))
        return {};
    // With a lean the top across the beam follows the slope along it
    // through the lean over what the curvatures fix (r² against
    // 4·alongCurve·q): where the lean takes more than kMostLean of that, a
    // speckle grain's slope along the beam moves the top across by up to
    // half a millimetre (on the convex probe's fan), and a spot so fitted
    // without the lean lies as near its place as with it on a board
    // without speckle. Such a spot is fitted without the lean.
    if (c[3] > 0 && c[4] * c[4] > kMostLean * 4 * alongCurve * c[3]) {
        double d[4] = {};
        if (!straight.solve(d))
            return {};
        std::copy(d, d + 4, c);
        c[4] = 0;
    }
    // The top: where the fitted level's slope along and across vanishes.
    const double q = c[3], r = c[4], det = 4 * alongCurve * q - r * r;
    if (!(q > 0) || !(det > 0))
        return {};
    const double a0 = (2 * q * c[1] - r * c[2]) / det * 1000, b0 = (2 * alongCurve * c[2] - r * c[1]) / det * 1000;
    // A fit whose top lies off the spot's own pixels is no reading of it.
    // Along the beam the top lies within a row of the brightest pixel;
    // across it, where the rows cut the arc off its top, up to half the
    // fitted reach away.
    if (std::abs(a0) > micronsY || std::abs(b0) > std::max(3.0 * micronsX, across / 2))
        return {};
    return {a0, b0, true};
}

// The middle of a clipped top's pixels.
PixelSpot middleOf(const std::vector<std::pair<int, int>>& white)
{
    double sumX = 0, sumY = 0;
    for (const auto& [x, y] : white) {
        sumX += x;
        sumY += y;
    }
    return {sumX / static_cast<double>(white.size()), sumY / static_cast<double>(white.size()), true};
}

} // namespace

PixelSpot clippedMiddle(const GreyImage& image, int px, int py, int boxX, int boxY)
{
    if (!image.contains(px, py) || image.at(px, py) < image.fullScale - kClippedGreys)
        return {};
    const auto white = spotPixels(image, px, py, image.at(px, py) - 3, boxX, boxY);
    if (static_cast<int>(white.size()) <= kClippedPixels)
        return {};
    return middleOf(white);
}

PixelSpot whiteMiddle(const GreyImage& image, int px, int py, int boxX, int boxY)
{
    if (!image.contains(px, py) || image.at(px, py) < image.fullScale - kClippedGreys)
        return {};
    return middleOf(spotPixels(image, px, py, image.fullScale - kClippedGreys, boxX, boxY));
}

PixelSpot peakBetweenPixels(const GreyImage& image, int px, int py, double dirX, double dirY, double radius,
                            int micronsX, int micronsY, double echoSigma)
{
    if (!image.contains(px, py) || micronsX <= 0 || micronsY <= 0)
        return {};
    const PixelSpot apart{px + peakVertex(image, px, py, 1, 0), py + echoVertex(image, px, py), true};
    const double norm = std::hypot(dirX, dirY);
    const double across = std::min(radius, 1500.0);
    // A beam straight down the rows: each row holds one range, and the
    // vertices are the top.
    if (!(norm > 0) || !(echoSigma > 0) || std::abs(dirX / norm) * across < micronsY / 2.0)
        return apart;
    const double ax = dirX / norm, ay = dirY / norm;
    // The echo's pixels within 15 dB of its peak; a spot that the rows cut
    // in one there, within 18 dB. One that stays in one row lies near its
    // middle, and the row's and the column's vertices place it.
    for (double floorDb : {15.0, 18.0}) {
        const EchoTop top = fitEcho(image, px, py, ax, ay, across, micronsX, micronsY, echoSigma, floorDb);
        if (top.found)
            return {px + (top.along * ax + top.across * ay) / micronsX,
                    py + (top.along * ay - top.across * ax) / micronsY, true};
    }
    return apart;
}

namespace {

// The grey level between pixels, interpolated from the four about (u, v);
// −1 off the picture.
double greyBetween(const GreyImage& image, double u, double v)
{
    const int u0 = static_cast<int>(std::floor(u)), v0 = static_cast<int>(std::floor(v));
    if (!image.contains(u0, v0) || !image.contains(u0 + 1, v0 + 1))
        return -1.0;
    const double fu = u - u0, fv = v - v0;
    return (1 - fv) * ((1 - fu) * image.at(u0, v0) + fu * image.at(u0 + 1, v0)) +
           fv * ((1 - fu) * image.at(u0, v0 + 1) + fu * image.at(u0 + 1, v0 + 1));
}

} // namespace

bool partsFrom(const GreyImage& image, double x, double y, double toX, double toY)
{
    const double top = greyBetween(image, x, y);
    const double floor = top - 6.0 / image.dbPerGrey;
    // Steps of a tenth of a pixel.
    const int steps = static_cast<int>(std::ceil(5 * std::hypot(toX - x, toY - y)));
    for (int k = 1; k <= steps; ++k) {
        const double t = 0.5 * k / steps;
        const double level = greyBetween(image, x + t * (toX - x), y + t * (toY - y));
        if (level >= 0 && level <= floor)
            return true;
    }
    return false;
}

namespace {

// The level of a spot's crest down the column through pixel position u,
// about row `row`: the rows interpolated across columns, the brightest
// within a row of `row` and the parabola through it and the rows either
// side, which in grey levels, being logarithmic, is exact for the echo's
// Gaussian envelope. Between two rows the pixels of a thin crest read up
// to several dB dimmer than its top; this does not. -1 off the picture.
struct CrestPoint {
    double level = -1;
    double row = 0;
};

CrestPoint crestDown(const GreyImage& image, double u, double row)
{
    const int u0 = static_cast<int>(std::floor(u));
    const double fu = u - u0;
    const auto level = [&](int v) {
        return image.contains(u0, v) && image.contains(u0 + 1, v)
                   ? (1 - fu) * image.at(u0, v) + fu * image.at(u0 + 1, v)
                   : -1.0;
    };
    const int near = static_cast<int>(std::lround(row));
    int best = near;
    for (int v = near - 1; v <= near + 1; ++v)
        if (level(v) > level(best))
            best = v;
    const double top = level(best), above = level(best - 1), below = level(best + 1);
    if (top < 0)
        return {};
    const double curve = above + below - 2 * top;
    if (above < 0 || below < 0 || !(curve < 0))
        return {top, double(best)};
    const double p = std::clamp((above - below) / (2 * curve), -0.5, 0.5);
    return {top - (above - below) * p / 4, best + p};
}

} // namespace

double widthAt6Db(const GreyImage& image, double x, double y, double dirX, double dirY, int micronsX, int micronsY,
                  double reach)
{
    const CrestPoint top = crestDown(image, x, y);
    const double peak = top.level;
    if (peak <= 0)
        return 0;
    const double floor = peak - 6.0 / image.dbPerGrey;
    if (floor <= 0)
        return -1;
    // µm between two pixel positions.
    const auto apart = [&](double du, double dv) { return std::hypot(du * micronsX, dv * micronsY); };
    // The crest is followed a tenth of a pixel across at a time, each step
    // down its column to the crest's top within a row of the last: a spot
    // leaning off its line, or bent by the fan, keeps its top on the crest
    // and not on a straight line across it.
    constexpr double kStep = 0.1;
    double width = 0;
    for (int side : {-1, 1}) {
        double last = peak, lastU = x, lastV = top.row;
        bool fell = false;
        for (int k = 1; apart(lastU - x, lastV - top.row) < reach; ++k) {
            // Across the beam from the last point on the crest.
            const double u = lastU + side * kStep * dirX, v = lastV + side * kStep * dirY;
            const CrestPoint crest = crestDown(image, u, v);
            if (crest.level < 0)
                break;
            if (crest.level <= floor) {
                // Where between the last step and this one it crossed, and
                // that far from the top in a straight line: the crest's
                // steps of a tenth of a pixel are not its length.
                const double share = (last - floor) / std::max(last - crest.level, 1e-9);
                width += apart(lastU + share * (u - lastU) - x, lastV + share * (crest.row - lastV) - top.row);
                fell = true;
                break;
            }
            last = crest.level;
            lastU = u;
            lastV = crest.row;
        }
        if (!fell)
            return -1;
    }
    return width;
}

int speckleAround(const GreyImage& image, double x, double y, double inner, double outer, int micronsX, int micronsY,
                  const std::vector<PixelSpot>& others, const std::function<bool(int, int)>& inField)
{
    if (micronsX <= 0 || micronsY <= 0 || !(outer > inner))
        return -1;
    const auto distance = [&](double u, double v, double px, double py) {
        return std::hypot((u - px) * micronsX, (v - py) * micronsY);
    };
    std::vector<int> levels;
    const int rx = static_cast<int>(std::ceil(outer / micronsX)), ry = static_cast<int>(std::ceil(outer / micronsY));
    const int cx = static_cast<int>(std::lround(x)), cy = static_cast<int>(std::lround(y));
    for (int v = cy - ry; v <= cy + ry; ++v)
        for (int u = cx - rx; u <= cx + rx; ++u) {
            const double from = distance(u, v, x, y);
            if (from < inner || from > outer || !image.contains(u, v) || !inField(u, v) ||
                std::any_of(others.begin(), others.end(),
                            [&](const PixelSpot& other) { return distance(u, v, other.x, other.y) < inner; }))
                continue;
            levels.push_back(image.at(u, v));
        }
    if (levels.empty())
        return -1;
    const auto hundredth = levels.begin() + static_cast<std::ptrdiff_t>((levels.size() - 1) * 99 / 100);
    std::nth_element(levels.begin(), hundredth, levels.end());
    return *hundredth;
}

PixelSpot drawnPixelOf(int display, const simulators::PciSimulatedPhantom& phantom, double x, double z)
{
    const ProbeGeometry probe = ProbeGeometry::current();
    if (!probe.valid())
        return {};
    const BeamPlace at = probe.place(x, z);
    return pixelOfLine(display, at.line, shownAlong(phantom, at.along));
}

SkirtWay skirtWay(int display, const simulators::PciSimulatedPhantom& phantom, const PhantomPointTarget& point,
                  double beamWidth)
{
    SkirtWay way;
    way.beamWidth = beamWidth;
    if (!lumboGetMicronsPerPixel(display, &way.micronsX, &way.micronsY) || way.micronsX <= 0 || way.micronsY <= 0)
        return way;
    const PixelSpot at = drawnPixelOf(display, phantom, point.x, point.z);
    const double ratio = std::pow(10.0, kBrighterNeighbourDb / 20);
    for (const auto& other : phantom.points()) {
        if (other.x == point.x && other.z == point.z)
            continue;
        const PixelSpot place = drawnPixelOf(display, phantom, other.x, other.z);
        if (!place.valid)
            continue;
        way.others.push_back(place);
        const double apart = std::hypot((place.x - at.x) * way.micronsX, (place.y - at.y) * way.micronsY);
        if (at.valid && apart <= kSkirtReach && std::abs(other.amplitude) >= ratio * std::abs(point.amplitude))
            way.brighter.push_back(place);
    }
    return way;
}

BesideBrighter besideBrighter(const GreyImage& image, int x, int y, int top, const PixelSpot& place,
                              const SkirtWay& way)
{
    BesideBrighter beside;
    const double length = std::hypot(place.x - x, place.y - y);
    if (!place.valid || !image.contains(x, y) || !(length > 0) || way.micronsX <= 0 || way.micronsY <= 0)
        return beside;
    const auto apart = [&](double u, double v, double px, double py) {
        return std::hypot((u - px) * way.micronsX, (v - py) * way.micronsY);
    };
    const double from = kSkirtFromWidths * way.beamWidth, reach = kSkirtToWidths * way.beamWidth;
    const double clearOf = kSkirtClearOfWidths * way.beamWidth;
    // Across the way, a pixel either side.
    const double nx = -(place.y - y) / length, ny = (place.x - x) / length;
    int brightest = top;
    const int steps = static_cast<int>(std::ceil(2 * length));
    for (int k = 1; k <= steps; ++k) {
        const double u = x + (place.x - x) * k / steps, v = y + (place.y - y) * k / steps;
        int level = -1;
        for (int side = -1; side <= 1; ++side) {
            const int pu = static_cast<int>(std::lround(u + side * nx)), pv = static_cast<int>(std::lround(v + side * ny));
            if (image.contains(pu, pv))
                level = std::max(level, int(image.at(pu, pv)));
        }
        if (level < 0)
            continue;
        brightest = std::max(brightest, level);
        const double fromTop = apart(u, v, x, y);
        const bool besideTop = fromTop >= from && fromTop <= reach && apart(u, v, place.x, place.y) >= clearOf &&
                               std::none_of(way.others.begin(), way.others.end(), [&](const PixelSpot& other) {
                                   return apart(u, v, other.x, other.y) < clearOf;
                               });
        if (besideTop) {
            beside.read = true;
            beside.skirt = std::max(beside.skirt, level);
        }
    }
    beside.clear = beside.read ? (top - beside.skirt) * image.dbPerGrey : 0;
    beside.under = (brightest - top) * image.dbPerGrey;
    return beside;
}

bool onBrighterSkirt(const GreyImage& image, int x, int y, int top, const SkirtWay& way)
{
    return std::any_of(way.brighter.begin(), way.brighter.end(), [&](const PixelSpot& place) {
        const BesideBrighter beside = besideBrighter(image, x, y, top, place, way);
        return place.valid && (!beside.read || beside.clear < kStandsClearDb || (beside.under > 0 && beside.under < kSkirtDb));
    });
}

int brighterSkirt(const GreyImage& image, int x, int y, int top, const SkirtWay& way)
{
    int skirt = -1;
    for (const PixelSpot& place : way.brighter)
        if (place.valid)
            skirt = std::max(skirt, besideBrighter(image, x, y, top, place, way).skirt);
    return skirt;
}

bool topOnBrighterSkirt(const GreyImage& image, const FoundPoint& found, const PixelSpot& at, double radius,
                        const PixelKeep& keep, const SkirtWay& way)
{
    const int micronsX = way.micronsX, micronsY = way.micronsY;
    if (way.brighter.empty() || !found.found || micronsX <= 0 || micronsY <= 0)
        return false;
    if (onBrighterSkirt(image, found.x, found.y, found.grey, way))
        return true;
    const int rx = static_cast<int>(std::ceil(radius / micronsX)), ry = static_cast<int>(std::ceil(radius / micronsY));
    const int cx = static_cast<int>(std::lround(at.x)), cy = static_cast<int>(std::lround(at.y));
    for (int v = cy - ry; v <= cy + ry; ++v)
        for (int u = cx - rx; u <= cx + rx; ++u)
            if (image.contains(u, v) && image.at(u, v) + 1 >= found.grey && (u != found.x || v != found.y) &&
                std::hypot((u - at.x) * micronsX, (v - at.y) * micronsY) <= radius && (!keep || keep(u, v)) &&
                onBrighterSkirt(image, u, v, found.grey, way))
                return true;
    return false;
}

std::vector<DrawnPoint> drawnPoints(int display, const GreyImage& image,
                                    const simulators::PciSimulatedPhantom& phantom,
                                    const std::vector<PhantomPointTarget>& points,
                                    const std::function<double(double)>& beamWidth)
{
    std::vector<DrawnPoint> drawn;
    const PixelMap map = pixelMap(display);
    int mx = 0, my = 0;
    if (!map.valid || !lumboGetMicronsPerPixel(display, &mx, &my))
        return drawn;
    // A board of another speed of sound draws its points further off along
    // their lines: each is searched for where it is drawn, as far as its
    // neighbours there leave room, and its place said on the board's scale
    // (held to where the board puts it, it lies that much off).
    std::vector<PixelSpot> places;
    for (const auto& point : phantom.points())
        places.push_back(drawnPixelOf(display, phantom, point.x, point.z));
    for (const auto& point : points) {
        const PixelSpot drawnAt = drawnPixelOf(display, phantom, point.x, point.z);
        const PixelSpot seed = drawnAt.valid ? drawnAt : pixelOf(display, point.x, point.z);
        std::vector<PixelSpot> others;
        for (const PixelSpot& place : places)
            if (place.valid && (place.x != seed.x || place.y != seed.y))
                others.push_back(place);
        const double along = ProbeGeometry::current().place(point.x, point.z).along;
        const double radius = searchRadius(phantom, point, kSpotSearch);
        const double beam = beamWidth ? beamWidth(along) : 0;
        const PixelKeep keep = cystInterior(display, phantom, point, beam);
        const Spot spot = spotNear(image, seed.x, seed.y, radius, mx, my, others, keep);
        DrawnPoint at{map.x0 + spot.x * map.dxPerPixel, map.z0 + spot.y * map.dzPerPixel, spot.peak,
                      seed.valid && spot.found, point.x, point.z};
        at.dbPerGrey = image.dbPerGrey;
        at.clipped = at.found && spot.peak >= image.fullScale - kClippedGreys;
        const double width = at.found ? beam : 0;
        if (width > 0) {
            const ImagedField field = ImagedField::current();
            at.speckle = speckleAround(image, spot.x, spot.y, 1.25 * width, 2.5 * width, mx, my, others,
                                       [&](int u, int v) {
                                           return field.holds(map.lateral(u), map.depth(v), 500) && (!keep || keep(u, v));
                                       });
            for (const PixelSpot& other : others)
                if (std::hypot((other.x - seed.x) * mx, (other.y - seed.y) * my) <= 4 * radius)
                    at.apart = at.apart && partsFrom(image, spot.x, spot.y, other.x, other.y);
        }
        const FoundPoint top = brightestNear(image, seed, radius, mx, my, keep);
        const SkirtWay way = skirtWay(display, phantom, point, beam);
        at.onBrighter = at.found && topOnBrighterSkirt(image, top, seed, radius, keep, way);
        at.skirt = at.found ? brighterSkirt(image, top.x, top.y, top.grey, way) : -1;
        drawn.push_back(at);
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
        agreement.fainter = std::max(agreement.fainter, (reference[i].peak - drawn[i].peak) * reference[i].dbPerGrey);
    }
    return agreement;
}

} // namespace lumbo_image
