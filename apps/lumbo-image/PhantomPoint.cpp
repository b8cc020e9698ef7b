#include "PhantomPoint.h"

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
    const double sample = along / (speed * 1e6 / (2.0 * frequency));
    const int line0 = static_cast<int>(std::floor(line));
    const int sample0 = static_cast<int>(std::floor(sample));
    int x[2][2] = {};
    int y[2][2] = {};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            if (!lumboGetPixelCoordinates(display, line0 + i, sample0 + j, &x[i][j], &y[i][j], 0, 0))
                return spot;
    // Interpolated between the four neighbouring line and sample positions.
    const double fl = line - line0;
    const double fs = sample - sample0;
    const auto blend = [&](int (&v)[2][2]) {
        return (1 - fl) * ((1 - fs) * v[0][0] + fs * v[0][1]) + fl * ((1 - fs) * v[1][0] + fs * v[1][1]);
    };
    spot.x = blend(x);
    spot.y = blend(y);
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
                         int micronsY)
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
            if (offset > radius || image.at(x, y) <= best.grey)
                continue;
            best = {x, y, image.at(x, y), offset, true};
        }
    return best;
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
    std::vector<unsigned char> sorted(pixels);
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    return sorted[sorted.size() / 2];
}

} // namespace lumbo_image
