#include "lumbo-image/checks/ColourPlacement.h"

#include "lumbo-image/checks/Check.h"

#include <algorithm>
#include <cmath>

namespace lumbo_image {

namespace {

// How far past the vessel's wall and its beam's width the colour is
// searched for: a vessel drawn 2 mm aside still has its colour in reach.
constexpr double kPlaceReach = 3000;
// Fewer coloured pixels than this in reach tell no centre, nor colour of
// which the noise may make more than this share.
constexpr int kPlaceLeast = 20;
constexpr double kPlaceMostNoise = 0.5;
// How far (µm) a right picture's colour centre may lie off the axis: a
// colour pixel holds one noisy estimate, the lines lie apart and the wall
// filter takes the slow blood by either wall unevenly, by up to this and a
// share of the vessel's width and of the lines' spacing.
constexpr double kPlaceError = 400;
constexpr double kPlaceShare = 0.25;

} // namespace

bool ColourPlacement::measured() const
{
    return coloured >= kPlaceLeast && noise <= kPlaceMostNoise * coloured;
}

std::string ColourPlacement::said() const
{
    return format("its colour centred %.1f mm off its axis (at most %.1f mm), %d of the %d pixels within %.1f mm "
                  "of it coloured (the noise's some %.0f of them)",
                  std::abs(centre) / 1000, allowed / 1000, coloured, pixels, reach / 1000, noise);
}

ColourPlacement placeColour(const ColourPicture& picture, const PhantomVessel& vessel,
                            const std::vector<PhantomVessel>& others, double from, double to, double beamWidth,
                            double lineSpacing, double noise)
{
    ColourPlacement placed;
    const double length = vessel.length();
    if (!(length > 0))
        return placed;
    const double dx = (vessel.x2 - vessel.x1) / length, dz = (vessel.z2 - vessel.z1) / length;
    placed.reach = vessel.radius + beamWidth + kPlaceReach;
    placed.allowed = kPlaceError + kPlaceShare * (2 * vessel.radius + lineSpacing);
    double sum = 0;
    const ProbeGeometry& probe = picture.field.probe;
    picture.eachInBox([&](int x, int y, double, double, const BeamPlace&) {
        // As drawn: where a right picture puts the board's place.
        const double shownX = picture.map.lateral(x), shownZ = picture.map.depth(y);
        const double t = (shownX - vessel.x1) * dx + (shownZ - vessel.z1) * dz;
        const double across = (shownZ - vessel.z1) * dx - (shownX - vessel.x1) * dz;
        if (t < from || t > to || std::abs(across) > placed.reach)
            return;
        const double mirrorX = shownX + 2 * across * dz, mirrorZ = shownZ - 2 * across * dx;
        if (!picture.box.holds(probe.place(mirrorX, mirrorZ)) || !picture.field.holds(mirrorX, mirrorZ, 0))
            return;
        const bool inOther = std::any_of(others.begin(), others.end(), [&](const PhantomVessel& other) {
            return other.offAxis(shownX, shownZ) < other.radius + beamWidth ||
                   other.offAxis(mirrorX, mirrorZ) < other.radius + beamWidth;
        });
        if (inOther)
            return;
        ++placed.pixels;
        if (!picture.coloured(x, y))
            return;
        ++placed.coloured;
        sum += across;
    });
    placed.noise = noise * placed.pixels;
    placed.centre = placed.coloured ? sum / placed.coloured : 0.0;
    return placed;
}

} // namespace lumbo_image
