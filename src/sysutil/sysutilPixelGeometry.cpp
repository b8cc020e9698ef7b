#include "foundation/CValueRound.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/UPoint.h"
#include "sysutil/URect.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>

namespace {

// Radians per thousandth of a degree: pi / 180000.
constexpr double K = 0.000017453292519943296;

// The divisors that spread the lines over the array. The acquisition form
// spreads by the element count N, the line-density form by the line count M.
struct LineSpread {
    double steering;      // N or M
    double convexAngle;   // N - 1 or M
    double linearLength;  // N - 1 or M - 1; also the steps across a phased sector
    int convexSampleShift;
};

LineSpread elementSpread(const KvzProbe& probe)
{
    const double n = probe.m_numberOfElements;
    return {n, n - 1, n - 1, 0};
}

LineSpread lineDensitySpread(int lineCount)
{
    const double m = lineCount;
    return {m, m, m - 1, 1};
}

double limitSteering(double steering, double largest)
{
    return std::max(-largest, std::min(largest, steering));
}

struct Beam {
    double x0;
    double y0;
    double angle;
    int depthSamples;
};

// False for geometry that has no position (it would divide by zero).
bool convexBeam(const KvzProbe& probe, int line, int sample, double halfExtension, double largestSteering,
                const LineSpread& spread, Beam& beam)
{
    if (probe.m_radius == 0 || spread.convexAngle == 0 || spread.steering == 0)
        return false;
    const double elements = probe.m_numberOfElements;
    const double span = (elements - 2 * probe.getTransmitOffset() - 1) * probe.m_pitch / probe.m_radius;
    const double theta = span / 2 - span / spread.convexAngle * line;
    const double steering = limitSteering(halfExtension - 2 * halfExtension * line / spread.steering,
                                          largestSteering);
    beam = {-probe.m_radius * std::sin(theta), probe.m_radius * std::cos(theta), steering + theta,
            sample + spread.convexSampleShift};
    return true;
}

bool linearBeam(const KvzProbe& probe, int line, int sample, int deviationAngle, double halfExtension,
                double largestSteering, const LineSpread& spread, Beam& beam)
{
    if (spread.linearLength == 0 || spread.steering == 0)
        return false;
    const double elements = probe.m_numberOfElements;
    const double length = (elements - 2 * probe.getTransmitOffset() - 1) * probe.m_pitch;
    const double steering = limitSteering(
        halfExtension - 2 * halfExtension * line / spread.steering + deviationAngle * K, largestSteering);
    beam = {length / spread.linearLength * line - length / 2, 0.0, steering, sample};
    return true;
}

// A phased array fans its lines out from one point, the middle of the array
// (or the centre of its curve), evenly over the sector from the first line
// to the last: the image the scan converter draws.
bool phasedBeam(const KvzProbe& probe, int line, int sample, int deviationAngle, double halfExtension,
                double largestSteering, const LineSpread& spread, Beam& beam)
{
    if (spread.linearLength == 0)
        return false;
    const double steering = limitSteering(
        halfExtension - 2 * halfExtension * line / spread.linearLength + deviationAngle * K, largestSteering);
    const double radius = std::abs(static_cast<double>(probe.m_radius));
    beam = {-radius * std::sin(steering), radius * std::cos(steering), steering, sample};
    return true;
}

// Writes the pixel of one echo position; writes nothing without a probe or
// for geometry without a position, and (0, 0) for an unknown array kind.
void mapPixel(int line, int sample, int& x, int& y, const UPoint& microns, const UPoint& origin,
              int samplingFrequency, int deviationAngle, int extensionAngle, const KvzProbe* probe,
              int speedOfSound, const LineSpread& spread)
{
    if (!probe || microns.x == 0 || microns.y == 0)
        return;
    const double halfExtension = (extensionAngle / 2) * K;
    const double largestSteering = probe->m_maxSteerAngle * K;
    Beam beam{};
    bool placed = false;
    switch (probe->m_type) {
    case 0:
        placed = convexBeam(*probe, line, sample, halfExtension, largestSteering, spread, beam);
        break;
    case 2:
        placed = probe->isPhasedArray()
                     ? phasedBeam(*probe, line, sample, deviationAngle, halfExtension, largestSteering, spread, beam)
                     : linearBeam(*probe, line, sample, deviationAngle, halfExtension, largestSteering, spread, beam);
        break;
    default:
        x = 0;
        y = 0;
        return;
    }
    if (!placed)
        return;
    const double depth = beam.depthSamples * sysutil::GetSampleSize(samplingFrequency, speedOfSound);
    x = sysutil::round((beam.x0 - depth * std::sin(beam.angle)) / microns.x + origin.x);
    y = sysutil::round((beam.y0 + depth * std::cos(beam.angle)) / microns.y + origin.y);
}

// Flag 2 flips rows, flag 1 flips columns; only with a known screen size.
UPoint flipped(int x, int y, int width, int height, int flags)
{
    if (width != 0 && height != 0) {
        if (flags & 2)
            y = height - y;
        if (flags & 1)
            x = width - x;
    }
    return UPoint(x, y);
}

int narrowed(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

// The pixel that the sizing functions measure with: no line offset, no flips.
struct Measure {
    int samplingFrequency;
    int deviationAngle;
    int extensionAngle;
    const KvzProbe* probe;
    int speedOfSound;

    UPoint operator()(int line, int sample, const UPoint& microns, const UPoint& origin) const
    {
        return sysutil::GetPixelCoordinates(line, sample, origin, microns, samplingFrequency, deviationAngle,
                                            extensionAngle, probe, speedOfSound, 0, 0, 0, 0);
    }
};

// The samples and lines of the image: samples from 0 to the depth, slanted
// by the deviation and raised to a multiple of 4; an even number of lines
// around the middle of the array.
bool imageWindow(int depth, int sector, int elements, int deviationAngle, double sampleSize, URect& window)
{
    const int samples = sysutil::round(depth / sampleSize);
    const std::int64_t slanted = sysutil::round(samples / std::cos(deviationAngle * std::numbers::pi / 180000));
    const std::int64_t bottom = slanted + (4 - slanted % 4) % 4;
    if (bottom > INT_MAX)
        return false;  // a deviation of a right angle
    int lines = elements;
    if (sector <= 100) {
        const int wanted = sysutil::round(static_cast<double>(static_cast<std::int64_t>(sector) * elements) / 100.0);
        lines = elements % 2 == 0 ? (wanted & ~1) : 2 * (wanted / 2) + 1;
    }
    const int left = (elements - lines) / 2;
    const int right = left + lines - 1 - (lines % 2 != 0 ? 1 : 0);
    window = URect(left, 0, right, static_cast<int>(bottom));
    return true;
}

} // namespace

void sysutil::GetPixelCoordinates(int line, int sample, int& x, int& y, const UPoint& microns, const UPoint& origin,
                                  int samplingFrequency, int deviationAngle, int extensionAngle,
                                  const KvzProbe* probe, int speedOfSound)
{
    if (!probe)
        return;
    mapPixel(line, sample, x, y, microns, origin, samplingFrequency, deviationAngle, extensionAngle, probe,
             speedOfSound, elementSpread(*probe));
}

UPoint sysutil::GetPixelCoordinates(int line, int sample, const UPoint& origin, const UPoint& microns,
                                    int samplingFrequency, int deviationAngle, int extensionAngle,
                                    const KvzProbe* probe, int speedOfSound, int lineOffset, int width, int height,
                                    int flags)
{
    if (!probe)
        return UPoint(0, 0);
    int x = 0;
    int y = 0;
    GetPixelCoordinates(line + lineOffset, sample, x, y, microns, origin, samplingFrequency, deviationAngle,
                        extensionAngle, probe, speedOfSound);
    return flipped(x, y, width, height, flags);
}

void sysutil::GetPixelCoordinatesLD(int line, int sample, int& x, int& y, const UPoint& microns,
                                    const UPoint& origin, int samplingFrequency, int deviationAngle,
                                    int extensionAngle, const KvzProbe* probe, int speedOfSound, int lineCount)
{
    mapPixel(line, sample, x, y, microns, origin, samplingFrequency, deviationAngle, extensionAngle, probe,
             speedOfSound, lineDensitySpread(lineCount));
}

UPoint sysutil::GetPixelCoordinatesLD(int line, int sample, const UPoint& origin, const UPoint& microns,
                                      int samplingFrequency, int deviationAngle, int extensionAngle,
                                      const KvzProbe* probe, int speedOfSound, int lineCount, int lineOffset,
                                      int width, int height, int flags)
{
    if (!probe)
        return UPoint(0, 0);
    int x = 0;
    int y = 0;
    GetPixelCoordinatesLD(line + lineOffset, sample, x, y, microns, origin, samplingFrequency, deviationAngle,
                          extensionAngle, probe, speedOfSound, lineCount);
    return flipped(x, y, width, height, flags);
}

// A scale below one micrometre per pixel cannot be drawn (the pixel mapping
// would divide by zero), so such a sizing is refused like bad input.
bool sysutil::SizeImage(const URect& display, int depth, int sector, const KvzProbe* probe, int samplingFrequency,
                        int deviationAngle, int extensionAngle, int initialZoom, int userZoom,
                        const UPoint& userOffset, URect& image, UPoint& microns, UPoint& origin, bool dualQuad,
                        int speedOfSound, bool fit)
{
    const int width = display.Width(true);
    const int height = display.Height();
    if (!probe || depth < 1 || userZoom < 1 || samplingFrequency < 1 || speedOfSound < 1 || width < 1
        || height < 1)
        return false;
    const int elements = probe->m_numberOfElements;
    URect window;
    if (!imageWindow(depth, sector, elements, deviationAngle, GetSampleSize(samplingFrequency, speedOfSound),
                     window))
        return false;

    const Measure pixel{samplingFrequency, deviationAngle, extensionAngle, probe, speedOfSound};
    int scale = RoundDivide(depth, height);
    if (scale < 1)
        return false;
    UPoint origo(width / 2, 0);
    origo.y = -pixel(elements / 2, 0, UPoint(scale, scale), origo).y;

    const UPoint edge = pixel(0, 0, UPoint(scale, scale), origo);
    if (probe->m_type == 2 && edge.x < 0 && !dualQuad && !fit) {
        // The array is wider than the display: fit its whole width.
        scale = narrowed(static_cast<std::int64_t>(probe->m_pitch) * elements / width);
    } else if (probe->m_type == 0 && edge.y != 0) {
        // The edge lines of a convex array start above the middle one.
        scale = RoundDivide(depth, height + edge.y);
        origo.y = 0;
        if (scale >= 1)
            origo.y = -pixel(0, 0, UPoint(scale, scale), origo).y;
    }
    if (scale < 1)
        return false;

    const int zoom = round(static_cast<double>(static_cast<std::int64_t>(initialZoom) * userZoom) / 100.0);
    if (zoom < 1)
        return false;
    const double factor = zoom / 100.0;
    scale = round(scale / factor);
    if (scale < 1)
        return false;
    origo.y = round(origo.y * factor);

    const UPoint top = pixel(0, 0, UPoint(scale, scale), origo);
    const UPoint bottom = pixel(elements / 2, window.bottom, UPoint(scale, scale), origo);
    origo.y = narrowed(origo.y + (static_cast<std::int64_t>(height) + top.y - bottom.y) / 2);

    origo += userOffset;
    image = window;
    microns = UPoint(scale, scale);
    origin = origo;
    return true;
}

bool sysutil::SizeImageZoom(const URect& display, const KvzProbe* probe, int samplingFrequency, int deviationAngle,
                            int extensionAngle, int userZoom, const UPoint& userOffset, const URect& image,
                            UPoint& microns, UPoint& origin, int zoomScale, int speedOfSound)
{
    const int width = display.Width(true);
    const int height = display.Height();
    if (!probe || zoomScale < 1 || userZoom < 1 || samplingFrequency < 1 || speedOfSound < 1 || width < 1
        || height < 1)
        return false;
    const double factor = zoomScale / 100.0;
    const double depthShown = image.Height() * GetSampleSize(samplingFrequency, speedOfSound) / factor;
    const std::int64_t widthShown = kvz::truncateTowardZero(
        static_cast<double>(static_cast<std::int64_t>(image.Width(true)) * probe->m_pitch) / factor);
    const std::int64_t depthWhole = kvz::truncateTowardZero(depthShown);
    // Whichever of depth and width needs more micrometres per pixel decides.
    const std::int64_t fitting =
        depthWhole > height * widthShown / width ? depthWhole / height : widthShown / width;
    const int scale = round(static_cast<double>(fitting) / (userZoom / 100.0));
    if (scale < 1)
        return false;

    const Measure pixel{samplingFrequency, deviationAngle, extensionAngle, probe, speedOfSound};
    const int middle = probe->m_numberOfElements / 2;
    const UPoint unshifted(width / 2, 0);
    const UPoint first = pixel(middle, image.top, UPoint(scale, scale), unshifted);
    const UPoint last = pixel(middle, image.bottom, UPoint(scale, scale), unshifted);
    UPoint origo(width / 2, -first.y);
    origo.y = narrowed(origo.y + (height - std::llabs(static_cast<std::int64_t>(first.y) - last.y)) / 2);

    origo += userOffset;
    microns = UPoint(scale, scale);
    origin = origo;
    return true;
}
