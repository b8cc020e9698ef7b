#include "lumbo-image/checks/ColourPlacement.h"

#include "lumbo-image/checks/Check.h"
#include "lumbo-image/predictions/ColourPrediction.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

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
// The colour blooms past the vessel's wall as far as the skirt of the
// beam's, the lines' and the gate's spread holds the blood's echo over the
// colour's threshold: the further its echo stands over it, the wider. A
// right picture draws the colour across the vessel about as wide as the
// vessel and that spread, times the square root of its echo's dB over the
// threshold against these (right pictures of 0.5-8 mm vessels on the three
// probes, their echoes 3-46 dB over it, drew it up to 1.16 times that),
// and no wider than this many times that; under a few dB the spread
// counts as at this.
constexpr double kBloomDb = 40;
constexpr double kLeastBloomDb = 3;
constexpr double kMostWidthShare = 1.4;
// The strips (µm) across the axis the colour's width is summed over.
constexpr double kWidthStrip = 250;

} // namespace

bool ColourPlacement::measured() const
{
    return coloured >= kPlaceLeast && noise <= kPlaceMostNoise * coloured;
}

std::string ColourPlacement::widthSaid() const
{
    return format("its colour drawn %.1f mm across its axis, at most %.1f mm: the vessel %.1f mm wide, and the beam, "
                  "the lines' spacing and the colour's gate spreading its blood %.1f mm across it, as far as its "
                  "echo %.0f dB over the colour's threshold carries",
                  width / 1000, widest / 1000, vesselWidth / 1000, spread / 1000, overThresholdDb);
}

std::string ColourPlacement::said() const
{
    return format("its colour centred %.1f mm off its axis (at most %.1f mm), %d of the %d pixels within %.1f mm "
                  "of it coloured (the noise's some %.0f of them)",
                  std::abs(centre) / 1000, allowed / 1000, coloured, pixels, reach / 1000, noise);
}

ColourPlacement placeColour(const ColourPicture& picture, const PhantomVessel& vessel,
                            const std::vector<PhantomVessel>& others, double from, double to, double beamWidth,
                            double lineSpacing, double noise, double spread, std::optional<double> echoDb)
{
    ColourPlacement placed;
    const double length = vessel.length();
    if (!(length > 0))
        return placed;
    const double dx = (vessel.x2 - vessel.x1) / length, dz = (vessel.z2 - vessel.z1) / length;
    placed.reach = vessel.radius + beamWidth + kPlaceReach;
    placed.allowed = kPlaceError + kPlaceShare * (2 * vessel.radius + lineSpacing);
    double sum = 0;
    // The pixels and those coloured in strips across the axis: the share
    // coloured in each, summed over their width, is the colour's width,
    // however the box and other vessels cut the reach.
    const int strips = static_cast<int>(std::ceil(2 * placed.reach / kWidthStrip));
    std::vector<int> inStrip(static_cast<std::size_t>(strips), 0), colouredInStrip(inStrip);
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
        const auto strip = static_cast<std::size_t>(
            std::clamp(static_cast<int>((across + placed.reach) / kWidthStrip), 0, strips - 1));
        ++inStrip[strip];
        if (!picture.coloured(x, y))
            return;
        ++placed.coloured;
        ++colouredInStrip[strip];
        sum += across;
    });
    placed.noise = noise * placed.pixels;
    placed.centre = placed.coloured ? sum / placed.coloured : 0.0;
    for (std::size_t k = 0; k < inStrip.size(); ++k)
        if (inStrip[k])
            placed.width += std::max(0.0, static_cast<double>(colouredInStrip[k]) / inStrip[k] - noise) * kWidthStrip;
    placed.vesselWidth = 2 * vessel.radius;
    placed.spread = spread;
    if (echoDb && spread > 0) {
        placed.overThresholdDb = *echoDb - ColourPrediction::decibels(ColourPrediction::leastOverNoise());
        const double bloom = std::sqrt(std::max(placed.overThresholdDb, kLeastBloomDb) / kBloomDb);
        placed.widest = kMostWidthShare * (placed.vesselWidth + spread * bloom);
    }
    return placed;
}

} // namespace lumbo_image
