#include "lumbo-image/checks/GrainCheck.h"

#include "lumbo-image/session/ImageGrab.h"
#include "lumbo-image/checks/PointSpots.h"

#include <algorithm>
#include <cmath>

namespace lumbo_image {

SpeckleLevel speckleLevel(const GreyImage& image, const PixelMap& map, const PlainRegion& region)
{
    double sum = 0, squares = 0;
    int count = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            if (!region.holds(map.lateral(x), map.depth(y)))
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

double speckleContrast(int display, const PlainRegion& region)
{
    const PixelMap map = pixelMap(display);
    if (!map.valid)
        return -1;
    return speckleLevel(greyOf(grabRgb(display)), map, region).contrast;
}

Check checkSpeckle(int display, double bContrast, const simulators::PciSimulatedPhantom& phantom)
{
    const Aim<PlainRegion> region = plainRegion(phantom, ImagedField::compound());
    if (!region.target)
        return notChecked("speckle", region.missing);
    const double contrast = speckleContrast(display, *region.target);
    if (contrast < 0 || bContrast < 0)
        return {false, "speckle: no plain region to measure"};
    // Where it was taken is said on the line where it is not evener than B's.
    const bool evener = contrast < bContrast;
    const std::string holes =
        region.target->holes.empty()
            ? std::string()
            : format(" (%zu of the board's points in it left out, with the %.0f mm about each)",
                     region.target->holes.size(), region.target->holes.front().radius / 1000);
    const std::string where = format(" at %.0f to %.0f, %.0f to %.0f mm", region.target->x1 / 1000,
                                     region.target->x2 / 1000, region.target->z1 / 1000, region.target->z2 / 1000) +
                              holes;
    return {evener, format("speckle contrast %.2f (B %.2f)", contrast, bContrast) + (evener ? "" : where), true,
            "speckle contrast: the grey levels' deviation over their mean on the plain region" + where +
                ", where all compound's frames overlap, in compound and in B; evener than B's passes"};
}

} // namespace lumbo_image
