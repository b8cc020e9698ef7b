/*
 * Turns a position in µm into the fractional pixel a B display draws it at, then looks for the
 * brightest pixel around that spot. The position first becomes a scan line and a distance along
 * it, and a surface fitted to the display's own pixel lookups gives the pixel. Failure travels as
 * an empty image or an unset flag, which the later steps accept and answer with nothing found.
 * Probe and display settings are read afresh on each call, so image and spot match only while
 * those stay unchanged.
 */
#include "lumbo-image/phantom/PhantomPoint.h"

#include "lumbo-image/checks/LeastSquares.h"
#include "lumbo-image/phantom/DisplayGeometry.h"
#include "lumbo-image/phantom/EchoPlace.h"

namespace lumbo_image {

GreyImage grabGrey(int display)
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
    // Set only once the grab has succeeded: until then the size stays 0 by 0 and contains()
    // refuses every pixel.
    image.width = width;
    image.height = height;
    image.pixels = std::move(pixels);
    return image;
}

PixelSpot pixelOfLine(int display, double line, double along)
{
    PixelSpot spot;
    const int frequency = lumboGetParam("b-sampl freq");
    int speed = lumboGetParam("soundvelocity");
    if (speed < 1)
        speed = 1540;
    if (frequency <= 0)
        return spot;
    // Halved because the echo travels down and back: 1540 m/s at 40000000 Hz gives 19.25 µm per
    // sample.
    const double sampleSize = speed * 1e6 / (2.0 * frequency);
    const double sample = along / sampleSize;
    const int line0 = static_cast<int>(std::floor(line));
    // The SDK gives whole pixels for whole lines and samples: a smooth
    // surface (to second order) fitted by least squares to the lines and
    // samples about the spot, half a row apart over a dozen rows, places it
    // between pixels, the rounding averaged out.
    int mx = 0, my = 0;
    if (!lumboGetMicronsPerPixel(display, &mx, &my) || my <= 0)
        return spot;
    const int stride = std::max(1, static_cast<int>(my / sampleSize / 2));
    const int sample0 = static_cast<int>(std::floor(sample / stride)) * stride;
    constexpr int kLines = 3;
    constexpr int kSamples = 12;
    LeastSquares<6> fitX, fitY;
    for (int l = line0 - kLines + 1; l <= line0 + kLines; ++l)
        for (int k = -kSamples + 1; k <= kSamples; ++k) {
            const int s = sample0 + k * stride;
            int x = 0, y = 0;
            if (!lumboGetPixelCoordinates(display, l, s, &x, &y, 0, 0))
                return spot;
            // Measured from the spot, so the fit's constant term is the pixel position there; v is
            // scaled to stay within -1 and 1.
            const double u = l - line, v = (s - sample) / (kSamples * stride);
            const double terms[6] = {1, u, v, u * v, u * u, v * v};
            fitX.add(terms, x);
            fitY.add(terms, y);
        }
    double cx[6], cy[6];
    if (!fitX.solve(cx) || !fitY.solve(cy))
        return spot;
    spot.x = cx[0];
    spot.y = cy[0];
    spot.valid = true;
    return spot;
}

PixelSpot pixelOf(int display, double lateral, double depth)
{
    const ProbeGeometry probe = ProbeGeometry::current();
    if (!probe.valid())
        return {};
    const BeamPlace at = probe.place(lateral, depth);
    return pixelOfLine(display, at.line, at.along);
}

FoundPoint brightestNear(const GreyImage& image, const PixelSpot& spot, double radius, int micronsX,
                         int micronsY, const PixelKeep& keep)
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
            // The grey starts at -1, so even a black pixel can be found; on a tie the first one
            // met, topmost then leftmost, stays.
            if (offset > radius || image.at(x, y) <= best.grey || (keep && !keep(x, y)))
                continue;
            best = {x, y, image.at(x, y), offset, true};
        }
    return best;
}

PixelKeep cystInterior(int display, const simulators::PciSimulatedPhantom& phantom,
                       const simulators::PciSimulatedPhantom::Point& point, double width)
{
    const ProbeGeometry probe = ProbeGeometry::current();
    const PixelMap map = pixelMap(display);
    if (!probe.valid() || !map.valid || !(width > 0))
        return {};
    // With a radius of 3000 and a width of 1000, the point must lie within 1750 µm of the cyst's
    // centre.
    const auto holding = std::find_if(phantom.cysts().begin(), phantom.cysts().end(), [&](const auto& cyst) {
        return std::hypot(point.x - cyst.x, point.z - cyst.z) + width + kCystKeepsLeast <= cyst.radius;
    });
    if (holding == phantom.cysts().end())
        return {};
    const simulators::PciSimulatedPhantom::Cyst cyst = *holding;
    // A pixel's echo comes from as far down its line as the board's speed
    // of sound takes it in the time the display draws it at.
    const double back = boardAlong(phantom, 1.0);
    // Captures copies, so the test outlives the phantom passed in but keeps the geometry of the
    // moment it was made.
    return [probe, map, cyst, width, back](int u, int v) {
        const BeamPlace shown = probe.place(map.lateral(u), map.depth(v));
        double x = 0, z = 0;
        probe.position(shown.line, back * shown.along, x, z);
        return std::hypot(x - cyst.x, z - cyst.z) + width <= cyst.radius;
    };
}

FoundPoint findCentrePoint(int display, const GreyImage& image, double depth)
{
    int mx = 0;
    int my = 0;
    lumboGetMicronsPerPixel(display, &mx, &my);
    return brightestNear(image, pixelOf(display, 0.0, depth), 3000.0, mx, my);
}

int GreyImage::median() const
{
    if (pixels.empty())
        return 0;
    // A copy, since nth_element reorders what it is given and pixels are addressed by position.
    std::vector<unsigned char> sorted(pixels);
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    // An even count gives the upper middle value: 10, 20, 30, 40 gives 30.
    return sorted[sorted.size() / 2];
}

} // namespace lumbo_image
