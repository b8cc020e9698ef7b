// What each imaging mode must show of the simulated board's default
// phantom, checked on the images the SDK's displays give: lumbo-image
// prints these after saving, and the end-to-end tests hold the SDK to them.
#pragma once

#include "ImageGrab.h"
#include "Modes.h"
#include "MotionFit.h"
#include "PhantomMotion.h"
#include "PhantomPoint.h"
#include "lumbo/lumbo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace lumbo_image {

struct Check {
    bool passed = false;
    std::string text;
};

inline std::string format(const char* pattern, auto... values)
{
    char text[256];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

// Depth of the phantom's point target on the centre line, µm, and how far
// from there the B image may show it.
constexpr double kPointDepth = 30000.0;
constexpr double kPointTolerance = 500.0;

// B: the point at 30 mm where it belongs.
inline Check checkPoint(int display)
{
    const GreyImage image = grabGrey(display);
    const FoundPoint point = findCentrePoint(display, image, kPointDepth);
    if (!point.found)
        return {false, "point at 30 mm: not found"};
    return {point.offset <= kPointTolerance,
            format("point at 30 mm: %.2f mm from where it belongs (at most %.1f)", point.offset / 1000.0,
                   kPointTolerance / 1000.0)};
}

// A time strip (M or spectrum) is read once every column holds a line of
// the current run: `Sweep` follows the display's line position until it has
// gone round the strip once.
class Sweep {
public:
    explicit Sweep(int display) : m_display(display) { lumboGetDisplayDimensions(display, &m_width, &m_height); }

    // Call often (well within a sweep); true once a whole strip is new.
    bool done()
    {
        const int position = lumboGetLinePosition(m_display);
        if (position < 0 || m_width <= 0)
            return false;
        if (m_last >= 0)
            m_advanced += (position - m_last + m_width) % m_width;
        m_last = position;
        // A column more than the strip, so that the oldest column is new too.
        return m_advanced > m_width;
    }
    int columnsAdvanced() const { return m_advanced; }

private:
    int m_display;
    int m_width = 0;
    int m_height = 0;
    int m_last = -1;
    int m_advanced = 0;
};

// The columns of a strip in the order they were written, oldest first.
inline std::vector<int> columnsInTimeOrder(int display, int width)
{
    const int newest = lumboGetLinePosition(display);
    std::vector<int> order;
    for (int i = 1; i <= width; ++i)
        order.push_back((newest + i) % width);
    return order;
}

// The brightest row of a column, refined to a fraction of a row by the
// levels around it.
inline double brightestRow(const RgbImage& strip, int column)
{
    int best = 0;
    for (int y = 1; y < strip.height; ++y)
        if (strip.level(column, y) > strip.level(column, best))
            best = y;
    double weight = 0, sum = 0;
    for (int y = std::max(0, best - 2); y <= std::min(strip.height - 1, best + 2); ++y) {
        weight += strip.level(column, y);
        sum += strip.level(column, y) * y;
    }
    return weight > 0 ? sum / weight : best;
}

// M: the moving wall's period and displacement on the M strip, whose rows
// span the M window and whose columns are M lines one line period apart.
inline Check checkWall(int display, const PhantomWall& wall = {})
{
    const RgbImage strip = grabRgb(display);
    const int start = lumboGetParam("M SV Start");
    const int size = lumboGetParam("M SV Size");
    const int linePeriod = lumboGetParam("M LRP"); // µs
    if (strip.empty() || size <= 0 || linePeriod <= 0)
        return {false, "wall: no M strip"};
    const double micronsPerRow = static_cast<double>(size) / strip.height;
    std::vector<double> depth;
    for (const int column : columnsInTimeOrder(display, strip.width))
        depth.push_back(start + (brightestRow(strip, column) + 0.5) * micronsPerRow);
    const double linesPerSecond = 1e6 / linePeriod;
    const SineFit fit = fitSine(depth, 0.25 * linesPerSecond, std::min(3.0 * linesPerSecond, 0.9 * depth.size()));
    if (!fit.valid)
        return {false, "wall: no motion found"};
    const double period = fit.period / linesPerSecond;
    const double periodError = std::abs(period - wall.periodSeconds) / wall.periodSeconds;
    const double displacementError = std::abs(fit.amplitude - wall.displacement);
    return {periodError <= 0.02 && displacementError <= 200.0,
            format("wall: period %.3f s (phantom %.3f, %.1f %%), displacement %.2f mm (phantom %.2f), at %.1f mm",
                   period, wall.periodSeconds, periodError * 100, fit.amplitude / 1000, wall.displacement / 1000,
                   fit.mean / 1000)};
}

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

// The speed a colour velocity level stands for, µm/s, positive towards the
// array: the levels span ± the Nyquist speed of the colour pulse rate
// around 127.
inline double colourSpeed(int level)
{
    const double c = lumboGetParam("soundvelocity") * 1e6; // µm/s
    const double frequency = lumboGetParam("Color Tx Freq");
    const double prp = lumboGetParam("Color PRP") * 1e-6; // s
    if (frequency <= 0 || prp <= 0)
        return 0;
    return (level - 127) / 127.0 * c / (4 * frequency * prp);
}

// Colour Doppler: how much of the vessel shows flow, which way, and how fast
// at its centre against the phantom's own flow there.
inline Check checkFlow(int display, const PhantomVessel& vessel = {})
{
    const RgbImage merged = grabRgb(display, Picture::ColourOverB);
    std::vector<unsigned char> velocity(merged.pixels.size());
    unsigned char* buffer = velocity.data();
    const PixelMap map = pixelMap(display);
    const PixelBox box = colourBox(display);
    if (merged.empty() || !map.valid || !lumboGetColorData(display, &buffer, 1, 0, 1))
        return {false, "flow: no colour image"};
    // Within a millimetre of the centre, the blood's own mean speed there.
    constexpr double kCentre = 1000;
    int inside = 0, coloured = 0, centre = 0, colouredOutside = 0, outside = 0;
    double estimated = 0, truth = 0;
    for (int y = box.top; y <= box.bottom; ++y)
        for (int x = box.left; x <= box.right; ++x) {
            if (x < 0 || y < 0 || x >= merged.width || y >= merged.height)
                continue;
            const double lateral = map.lateral(x), depth = map.depth(y);
            const bool shown = !isGrey(merged.at(x, y));
            if (!vessel.contains(lateral, depth)) {
                ++outside;
                colouredOutside += shown;
                continue;
            }
            ++inside;
            coloured += shown;
            if (std::hypot(lateral - vessel.centreX(), depth - vessel.centreZ()) > kCentre)
                continue;
            const double r = vessel.offAxis(lateral, depth) / vessel.radius;
            truth += vessel.axialPeak() * (1 - r * r);
            estimated += colourSpeed(velocity[static_cast<std::size_t>(y) * merged.width + x]);
            ++centre;
        }
    if (!inside || !centre)
        return {false, "flow: the vessel is not in the colour box"};
    estimated /= centre;
    truth /= centre;
    const double share = static_cast<double>(coloured) / inside;
    const bool towards = estimated > 0;
    const double error = std::abs(estimated - truth) / std::abs(truth);
    return {share >= 0.5 && towards == (truth > 0) && error <= 0.15,
            format("flow: %.0f %% of the vessel coloured (%.0f %% of the tissue around), %s the array, %.3f m/s "
                   "at its centre (phantom %.3f, %.0f %% off)",
                   share * 100, outside ? 100.0 * colouredOutside / outside : 0.0, towards ? "towards" : "away from",
                   estimated / 1e6, truth / 1e6, error * 100)};
}

// The checks of a mode, on its displays' current images.
inline std::vector<Check> checkMode(const ImagingMode& mode)
{
    switch (mode.number) {
    case 0:
        return {checkPoint(0)};
    case 1:
        return {checkWall(1)};
    case 2:
        return {checkFlow(0)};
    default:
        return {};
    }
}

} // namespace lumbo_image
