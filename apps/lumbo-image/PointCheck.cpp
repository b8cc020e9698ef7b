#include "PointCheck.h"

#include "DisplayGeometry.h"
#include "ImageGrab.h"
#include "PhantomPoint.h"
#include "PhantomTargets.h"
#include "lumbo/lumbo.h"

#include <algorithm>
#include <cmath>

namespace lumbo_image {

Check checkPoints(int display, const simulators::PciSimulatedPhantom& phantom)
{
    const ImagedField field = ImagedField::current();
    const auto points = pointsInPicture(phantom, field);
    if (points.empty())
        return notChecked("points", format("none of the board's %zu point targets lies in the %.0f mm picture",
                                           phantom.points().size(), field.depth / 1000));
    const GreyImage image = grabGrey(display);
    int mx = 0, my = 0;
    lumboGetMicronsPerPixel(display, &mx, &my);
    int within = 0;
    double worst = -1;
    const PhantomPointTarget* farthest = nullptr;
    for (const auto& point : points) {
        const FoundPoint found =
            brightestNear(image, pixelOf(display, point.x, point.z), searchRadius(phantom, point, 3000), mx, my);
        const double offset = found.found ? found.offset : 1e9;
        within += offset <= kPointTolerance;
        if (offset > worst) {
            worst = offset;
            farthest = &point;
        }
    }
    const bool all = within == static_cast<int>(points.size());
    const std::string off = worst >= 1e9 ? std::string("not found") : format("%.2f mm off", worst / 1000);
    return {all, format("points: %d of the %zu in the picture within %.1f mm of where the board puts them (the "
                        "farthest, at %.1f, %.1f mm, %s)",
                        within, points.size(), kPointTolerance / 1000, farthest->x / 1000, farthest->z / 1000,
                        off.c_str())};
}

Check checkPointsAgainstB(int display, const std::vector<DrawnPoint>& bPoints,
                          const simulators::PciSimulatedPhantom& phantom)
{
    const auto points = pointsInPicture(phantom, ImagedField::current());
    if (points.empty())
        return notChecked("points against B", format("none of the board's %zu point targets lies in the picture",
                                                     phantom.points().size()));
    const PointAgreement agreement =
        comparePoints(drawnPoints(display, greyOf(grabRgb(display)), phantom, points), bPoints);
    if (!agreement.whole)
        return {false, format("points against B: not all of the %zu in the picture found", points.size())};
    return {agreement.offset <= 300 && agreement.fainter <= 3.0,
            format("points against B: the %zu in the picture at most %.2f mm from where B draws them (at most "
                   "0.3), at most %.1f dB fainter (at most 3)",
                   points.size(), agreement.offset / 1000, std::max(agreement.fainter, 0.0))};
}

} // namespace lumbo_image
