#include "PointCheck.h"

#include "BeamWidth.h"
#include "DisplayGeometry.h"
#include "ImageGrab.h"
#include "PhantomPoint.h"
#include "PhantomTargets.h"
#include "lumbo/lumbo.h"

#include <algorithm>
#include <cmath>

namespace lumbo_image {

namespace {

// How far about a spot's brightest pixel its top is fitted (µm).
constexpr double kPeakReach = 1500;

// The board's points that the check leaves out, said where there are any.
std::string edgePoints(const simulators::PciSimulatedPhantom& phantom, const ImagedField& field)
{
    const int edge = pointsAtPictureEdges(phantom, field);
    return edge ? format("; %d more %s so near the picture's edges that %s: not checked", edge,
                         edge == 1 ? "lies" : "lie", edge == 1 ? "its spot is cut" : "their spots are cut")
                : std::string();
}

} // namespace

PointAllowance pointAllowance(const BeamWidth& beam, const ProbeGeometry& probe, double x, double z, double nearest)
{
    if (!beam.valid())
        return {};
    const BeamPlace at = probe.place(x, z);
    const double fromEnd = (std::min(at.line, probe.elements() - 1 - at.line) + 0.5) * probe.pitch();
    const double cut = beam.cutShare(at.along, fromEnd);
    const double width = beam.at(at.along);
    PointAllowance allowance{kPointTolerance + cut * width, width / (1 - cut)};
    const double widest = kWidthAllowance * allowance.width;
    if (nearest < std::sqrt(2.0) * widest)
        allowance.crowding = nearest * std::exp2(-4 * nearest * nearest / (widest * widest));
    return allowance;
}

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
    const BeamWidth beam = BeamWidth::current();
    int within = 0, narrow = 0, crowded = 0;
    double worst = -1, widest = -1;
    double farthestOffset = 0, farthestAllowed = 0, mostAllowed = 0, mostCrowding = 0;
    const PhantomPointTarget* farthest = nullptr;
    const PhantomPointTarget* broadest = nullptr;
    double broadestFound = 0, broadestAllowed = 0;
    for (const auto& point : points) {
        const PixelSpot at = pixelOf(display, point.x, point.z);
        const double radius = searchRadius(phantom, point, 3000);
        const FoundPoint found = brightestNear(image, at, radius, mx, my);
        const PointAllowance allowance =
            pointAllowance(beam, field.probe, point.x, point.z,
                           2 * searchRadius(phantom, point, std::numeric_limits<double>::infinity()));
        double offset = 1e9, width = radius;
        bool apart = true;
        if (found.found) {
            const BeamPlace place = field.probe.place(point.x, point.z);
            const PixelSpot peak =
                peakBetweenPixels(image, found.x, found.y, place.dirX, place.dirZ, std::min(radius, kPeakReach), mx, my,
                                  beam.echoSigma());
            const double x = peak.x, y = peak.y;
            offset = std::hypot((x - at.x) * mx, (y - at.y) * my);
            // Across the line through the point, as far as the spot parts
            // from the others' within its reach.
            const double reach = 4 * radius;
            for (const auto& other : phantom.points()) {
                const double distance = std::hypot(other.x - point.x, other.z - point.z);
                if (!(distance > 0) || distance > reach)
                    continue;
                const PixelSpot there = pixelOf(display, other.x, other.z);
                apart = apart && (!there.valid || partsFrom(image, x, y, there.x, there.y));
            }
            // Spots that do not part while the points lie further apart
            // than such spots may overlap are too wide: measured as such.
            apart = apart || !(allowance.crowding > 0);
            if (apart)
                width = widthAt6Db(image, x, y, place.dirZ, -place.dirX, mx, my, reach);
        }
        const double pull = apart ? 0 : allowance.crowding;
        const double tolerance = allowance.offset + pull;
        within += offset <= tolerance;
        mostAllowed = std::max(mostAllowed, allowance.offset);
        mostCrowding = std::max(mostCrowding, pull);
        crowded += !apart;
        if (offset / tolerance > worst) {
            worst = offset / tolerance;
            farthest = &point;
            farthestOffset = offset;
            farthestAllowed = tolerance;
        }
        // Against the width allowed there, and the pixels it is drawn on.
        const double expected = allowance.width;
        const double allowed = kWidthAllowance * expected + 2.0 * mx;
        if (!apart)
            continue;
        narrow += expected <= 0 || width <= allowed;
        if (expected > 0 && width / allowed > widest) {
            widest = width / allowed;
            broadest = &point;
            broadestFound = width;
            broadestAllowed = expected;
        }
    }
    const bool placed = within == static_cast<int>(points.size());
    const bool sharp = narrow + crowded == static_cast<int>(points.size());
    std::string off = farthestOffset >= 1e9 ? std::string("not found") : format("%.2f mm off", farthestOffset / 1000);
    if (farthestAllowed > kPointTolerance)
        off += format(", at most %.2f", farthestAllowed / 1000);
    std::string ends =
        mostAllowed > kPointTolerance
            ? format(", up to %.2f mm by the array's ends, where the end cuts their lines' apertures",
                     mostAllowed / 1000)
            : std::string();
    if (mostCrowding > 0)
        ends += format(", up to %.2f mm more where another point lies so near that its echo adds to theirs",
                       mostCrowding / 1000);
    std::string text = format("points: %d of the %zu in the picture within %.2f mm of where the board puts them%s "
                              "(the farthest against it, at %.1f, %.1f mm, %s)",
                              within, points.size(), kPointTolerance / 1000, ends.c_str(), farthest->x / 1000,
                              farthest->z / 1000, off.c_str());
    text += edgePoints(phantom, field);
    if (broadest)
        text += format("; %d of them as narrow across the beam as the array and focus allow (the widest against "
                       "it, at %.1f, %.1f mm: %.2f mm wide 6 dB down, %.2f mm expected, at most %.2f)",
                       narrow, broadest->x / 1000, broadest->z / 1000, broadestFound / 1000,
                       broadestAllowed / 1000, (kWidthAllowance * broadestAllowed + 2.0 * mx) / 1000);
    if (crowded)
        text += format("; %d %s so near another point that the two spots do not part 6 dB down: %s not measured",
                       crowded, crowded == 1 ? "lies" : "lie", crowded == 1 ? "its width" : "their widths");
    return {placed && sharp, text};
}

Check checkPointsAgainstB(int display, const std::vector<DrawnPoint>& bPoints,
                          const simulators::PciSimulatedPhantom& phantom)
{
    const ImagedField field = ImagedField::current();
    const auto inPicture = pointsInPicture(phantom, field);
    if (inPicture.empty())
        return notChecked("points against B", format("none of the board's %zu point targets lies in the picture",
                                                     phantom.points().size()));
    // The points both pictures hold (their settings may give the spots
    // other widths, so that one cuts a spot by its edge the other holds
    // whole).
    std::vector<PhantomPointTarget> points;
    std::vector<DrawnPoint> reference;
    for (const auto& point : inPicture) {
        const auto b = std::find_if(bPoints.begin(), bPoints.end(),
                                    [&](const DrawnPoint& drawn) { return drawn.x == point.x && drawn.z == point.z; });
        if (b != bPoints.end()) {
            points.push_back(point);
            reference.push_back(*b);
        }
    }
    if (points.empty())
        points = inPicture;
    const PointAgreement agreement =
        comparePoints(drawnPoints(display, greyOf(grabRgb(display)), phantom, points), reference);
    if (!agreement.whole)
        return {false, format("points against B: not all of the %zu in the picture found", points.size())};
    return {agreement.offset <= 300 && agreement.fainter <= 3.0,
            format("points against B: the %zu in the picture at most %.2f mm from where B draws them (at most "
                   "0.3), at most %.1f dB fainter (at most 3)%s",
                   points.size(), agreement.offset / 1000, std::max(agreement.fainter, 0.0),
                   edgePoints(phantom, field).c_str())};
}

} // namespace lumbo_image
