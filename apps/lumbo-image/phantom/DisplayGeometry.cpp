#include "lumbo-image/phantom/DisplayGeometry.h"

#include "lumbo-image/checks/BeamWidth.h"

#include <cmath>
#include <utility>

namespace lumbo_image {

PixelMap pixelMap(int display)
{
    PixelMap map;
    // The pitch the scan converter draws columns and rows at: whole
    // micrometres, as its records hold it.
    int mx = 0, my = 0;
    const PixelSpot origin = pixelOf(display, 0, 0);
    if (!origin.valid || !lumboGetMicronsPerPixel(display, &mx, &my) || mx <= 0 || my <= 0)
        return map;
    map.dxPerPixel = mx;
    map.dzPerPixel = my;
    map.x0 = -origin.x * map.dxPerPixel;
    map.z0 = -origin.y * map.dzPerPixel;
    map.valid = true;
    return map;
}

PixelBox colourBox(int display)
{
    int x[4] = {}, y[4] = {};
    PixelBox box;
    if (!lumboGetColorBox(display, x, y))
        return box;
    box = {*std::min_element(x, x + 4), *std::min_element(y, y + 4), *std::max_element(x, x + 4),
           *std::max_element(y, y + 4)};
    return box;
}

int pictureRows(int display, int rows)
{
    int mx = 0, my = 0;
    const double finest = 2 * BeamWidth::current().echoSigma();
    if (!lumboGetMicronsPerPixel(display, &mx, &my) || my <= 0 || !(finest > 0) || my <= finest)
        return rows;
    const int needed = static_cast<int>(std::ceil(rows * my / finest));
    return (needed + 15) / 16 * 16;
}

int wholeFieldWidth(int display, int width)
{
    int x[4] = {};
    int y[4] = {};
    if (!lumboGetROI(display, x, y))
        return width;
    int reach = 0;
    for (int corner = 0; corner < 4; ++corner)
        reach = std::max(reach, std::abs(x[corner] - width / 2));
    const int whole = 2 * reach + 2;
    return whole <= 0 ? width : (whole + 7) / 8 * 8;
}

namespace {

// The lines and samples the corners of a display's image rectangle name:
// its outer lines and deepest sample.
bool cornerLines(int display, int& lines, int& samples)
{
    lines = samples = 0;
    int x[4] = {}, y[4] = {};
    if (!lumboGetROI(display, x, y))
        return false;
    for (int corner = 0; corner < 4; ++corner) {
        int line = 0, sample = 0;
        if (lumboGetUltrasoundCoordinates(display, x[corner], y[corner], &line, &sample, 0, 0)) {
            lines = std::max(lines, line + 1);
            samples = std::max(samples, sample + 1);
        }
    }
    return lines >= 2 && samples > 0;
}

// The lines and samples of a display's field: a B display's prescan image,
// no more lines than its image rectangle's corners name (the prescan of a
// probe with fewer elements than the line density asks keeps room for
// lines it never draws); a compound display keeps no prescan: its corners
// alone.
bool fieldLines(int display, bool prescan, int& lines, int& samples)
{
    lines = samples = 0;
    int cornered = 0, deepest = 0;
    const bool corners = cornerLines(display, cornered, deepest);
    if (prescan && lumboGetPrescanBDimensions(display, &lines, &samples)) {
        if (corners)
            lines = std::min(lines, cornered);
        return lines >= 2 && samples > 0;
    }
    lines = cornered;
    samples = deepest;
    return corners;
}

} // namespace

int geometricFieldWidth(int display, bool prescan, int width, int height)
{
    int lines = 0;
    int samples = 0;
    if (!fieldLines(display, prescan, lines, samples))
        return width;
    // The outer lines' samples down to the picture's foot, each drawn half
    // a line's spacing to its outer side.
    constexpr int kSteps = 256;
    constexpr int kSpare = 6;
    double reach = -1;
    for (const auto& [line, inner] : {std::pair{0, 1}, std::pair{lines - 1, lines - 2}})
        for (int step = 0; step <= kSteps; ++step) {
            const int sample = static_cast<int>(static_cast<long>(samples - 1) * step / kSteps);
            int x = 0, y = 0, xInner = 0, yInner = 0;
            if (!lumboGetPixelCoordinates(display, line, sample, &x, &y, 0, 0) ||
                !lumboGetPixelCoordinates(display, inner, sample, &xInner, &yInner, 0, 0) || y < 0 || y >= height)
                continue;
            reach = std::max(reach, std::abs(x - width / 2.0) + std::abs(x - xInner) / 2.0);
        }
    if (reach < 0)
        return width;
    const int whole = 2 * (static_cast<int>(std::ceil(reach)) + kSpare) + 2;
    return std::min(width, (whole + 7) / 8 * 8);
}

} // namespace lumbo_image
