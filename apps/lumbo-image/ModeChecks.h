// What each imaging mode must show of the simulated board's default
// phantom, checked on the images the SDK's displays give: lumbo-image
// prints these after saving, and the end-to-end tests hold the SDK to them.
#pragma once

#include "DisplayGeometry.h"
#include "ImageGrab.h"
#include "MLines.h"
#include "Modes.h"
#include "MotionFit.h"
#include "PhantomMotion.h"
#include "PhantomPoint.h"
#include "PointSpots.h"
#include "TimeStrip.h"
#include "lumbo/lumbo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <cstdarg>
#include <string>
#include <vector>

namespace lumbo_image {

struct Check {
    bool passed = false;
    std::string text;
};

__attribute__((format(printf, 1, 2))) inline std::string format(const char* pattern, ...)
{
    char text[256];
    va_list values;
    va_start(values, pattern);
    std::vsnprintf(text, sizeof text, pattern, values);
    va_end(values);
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

// M: the moving wall's period and displacement along the newest five
// seconds of M lines.
inline Check checkWall(const std::vector<double>& lines, int gaps, const PhantomWall& wall = {})
{
    const int linePeriod = lumboGetParam("M LRP"); // µs
    if (linePeriod <= 0 || lines.empty())
        return {false, "wall: no M lines"};
    if (gaps)
        return {false, format("wall: %d gaps between the M lines", gaps)};
    const double linesPerSecond = 1e6 / linePeriod;
    const std::size_t used = std::min(lines.size(), static_cast<std::size_t>(5 * linesPerSecond));
    const std::vector<double> depth(lines.end() - static_cast<std::ptrdiff_t>(used), lines.end());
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

// A stretch of the phantom with speckle alone (right of the centre line,
// above the small cyst), µm.
struct PlainRegion {
    double x1 = 4000, x2 = 14000, z1 = 8000, z2 = 15000;
};

// The grey levels of a picture there, on the display's pixel map: their
// mean and their deviation over the mean (the speckle contrast, -1 with
// too few pixels to tell).
struct SpeckleLevel {
    double mean = 0;
    double contrast = -1;
};

inline SpeckleLevel speckleLevel(const GreyImage& image, const PixelMap& map, const PlainRegion& region = {})
{
    double sum = 0, squares = 0;
    int count = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const double lateral = map.lateral(x), depth = map.depth(y);
            if (lateral < region.x1 || lateral > region.x2 || depth < region.z1 || depth > region.z2)
                continue;
            const double level = image.at(x, y);
            sum += level;
            squares += level * level;
            ++count;
        }
    if (count < 100 || sum <= 0)
        return {};
    const double mean = sum / count;
    return {mean, std::sqrt(std::max(squares / count - mean * mean, 0.0)) / mean};
}

// The speckle contrast of the display's image there; -1 without an image.
inline double speckleContrast(int display, const PlainRegion& region = {})
{
    const PixelMap map = pixelMap(display);
    if (!map.valid)
        return -1;
    return speckleLevel(greyOf(grabRgb(display)), map, region).contrast;
}

// Compound B: angles averaged, the speckle evens out below that of B.
inline Check checkSpeckle(int display, double bContrast)
{
    const double contrast = speckleContrast(display);
    if (contrast < 0 || bContrast < 0)
        return {false, "speckle: no plain region to measure"};
    return {contrast < bContrast,
            format("speckle contrast %.2f of a plain region (B %.2f)", contrast, bContrast)};
}

// Compound B: every angle drawn where its echoes came from, so that the
// row of points at 30 mm lies where B draws it (within 0.3 mm) and no point
// comes out more than 3 dB fainter than in B: an angle drawn along other
// lines than it was fired on splits and dims the points.
inline Check checkPointRow(int display, const std::vector<DrawnPoint>& bRow)
{
    const RowAgreement agreement = compareRows(drawnRow(display, greyOf(grabRgb(display))), bRow);
    if (!agreement.whole)
        return {false, "points at 30 mm: not all found"};
    return {agreement.offset <= 300 && agreement.fainter <= 3.0,
            format("points at 30 mm: at most %.2f mm from where B draws them (at most 0.3), at most %.1f dB "
                   "fainter (at most 3)",
                   agreement.offset / 1000, std::max(agreement.fainter, 0.0))};
}

// Pulsed-wave Doppler: the Doppler frequency of the spectrum's peak over a
// whole sweep, as a speed along the vessel (the beam meets it at the angle
// the phantom's vessel has), against the fastest blood, which flows through
// a gate on the vessel's axis. The strip's rows span the FFT's bins from the
// top, with no shift at the middle row; flow towards the array shows above
// it.
inline Check checkSpectrum(int display, const PhantomVessel& vessel = {})
{
    constexpr int kBins = 128;
    const Strip strip = grabStrip(display);
    const RgbImage& image = strip.image;
    const double c = lumboGetParam("soundvelocity") * 1e6; // µm/s
    const double frequency = lumboGetParam("PW Tx Freq");
    const double prp = lumboGetParam("PW PRP") * 1e-6; // s
    if (image.empty() || frequency <= 0 || prp <= 0)
        return {false, "spectrum: no spectrum"};
    std::vector<double> power(static_cast<std::size_t>(image.height), 0.0);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            power[static_cast<std::size_t>(y)] += image.level(x, y);
    // The rows right at no shift hold what the wall filter leaves of still tissue.
    const int middle = image.height / 2;
    int peak = -1;
    for (int y = 0; y < image.height; ++y)
        if (std::abs(y - middle) > image.height / 32 &&
            (peak < 0 || power[static_cast<std::size_t>(y)] > power[static_cast<std::size_t>(peak)]))
            peak = y;
    if (peak < 0 || power[static_cast<std::size_t>(peak)] <= 0)
        return {false, "spectrum: black"};
    // The spectral peak: the centre of the rows about the strongest that
    // hold at least half its power, steadier than the strongest row alone.
    const double half = power[static_cast<std::size_t>(peak)] / 2;
    double weight = 0, centre = 0;
    for (const int step : {-1, 1})
        for (int y = step < 0 ? peak : peak + 1;
             y >= 0 && y < image.height && power[static_cast<std::size_t>(y)] >= half; y += step) {
            weight += power[static_cast<std::size_t>(y)];
            centre += power[static_cast<std::size_t>(y)] * y;
        }
    const double row = centre / weight;
    const double shift = (middle - row) * static_cast<double>(kBins) / image.height / kBins / prp; // Hz
    const double speed = std::abs(shift) * c / (2 * frequency * std::abs(vessel.cosineTowardsArray()));
    const double error = std::abs(speed - vessel.peak) / vessel.peak;
    return {error <= 0.10 && shift > 0,
            format("spectrum: peak at %.0f Hz %s the array, %.3f m/s along the vessel at %.0f° (phantom's "
                   "fastest %.3f, %.0f %% off)",
                   std::abs(shift), shift > 0 ? "towards" : "away from", speed / 1e6,
                   std::acos(std::abs(vessel.cosineTowardsArray())) * 180 / std::numbers::pi, vessel.peak / 1e6,
                   error * 100)};
}

// What the checks read beside the displays' images: the speckle contrast
// of the B image, which compound B must beat, B's row of points, which
// compound B must draw alike, and the M lines.
struct CheckInputs {
    double bContrast = -1;
    const WallTrace* wall = nullptr;
    std::vector<DrawnPoint> bRow;
};

// The checks of a mode, on its displays' current images.
inline std::vector<Check> checkMode(const ImagingMode& mode, const CheckInputs& inputs = {})
{
    switch (mode.number) {
    case 0:
        return {checkPoint(0)};
    case 1:
        return {inputs.wall ? checkWall(inputs.wall->depths(), inputs.wall->gaps())
                            : Check{false, "wall: the M lines were not followed"}};
    case 2:
        return {checkFlow(0)};
    case 3:
        return {checkSpectrum(1)};
    case 8:
        return {checkSpeckle(0, inputs.bContrast), checkPointRow(0, inputs.bRow)};
    default:
        return {};
    }
}

} // namespace lumbo_image
