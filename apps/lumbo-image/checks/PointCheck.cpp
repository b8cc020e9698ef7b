#include "lumbo-image/checks/PointCheck.h"

#include "lumbo-image/checks/BeamWidth.h"
#include "lumbo-image/phantom/DisplayGeometry.h"
#include "lumbo-image/session/ImageGrab.h"
#include "lumbo-image/phantom/PhantomPoint.h"
#include "lumbo-image/phantom/PhantomTargets.h"
#include "lumbo-image/phantom/EchoPlace.h"
#include "lumbo-image/phantom/SoundScale.h"
#include "lumbo-image/predictions/BeamProfile.h"
#include "lumbo-image/predictions/FrameLean.h"
#include "lumbo-image/predictions/NeighbourCrest.h"
#include "lumbo-image/predictions/PointForecast.h"
#include "lumbo/lumbo.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace lumbo_image {

namespace {

// How far about a spot's brightest pixel its top is fitted (µm).
constexpr double kPeakReach = 1500;
// How far from where the board puts a point its spot is searched for (µm).
constexpr double kSearch = 3000;
// How far compound B may draw a point from where B draws it (µm).
constexpr double kAgainstB = 300;
// How much fainter compound B may draw a point than B does (dB), and
// further by the speckle about it.
constexpr double kFainterDb = 3;

// A point drawn off where it is measured from, and how far it may be.
struct HeldOff {
    const PhantomPointTarget* point = nullptr;
    double off = 0, allowed = 0;
};

// Whether a drawn spot's top stands far enough above the speckle about it
// (or black) to be placed.
bool placeable(const DrawnPoint& drawn)
{
    return (drawn.peak - std::max(drawn.speckle, 0)) * drawn.dbPerGrey >= kPlaceShowsDb;
}

// The points whose tops may be a far brighter neighbour's skirt, said
// where there are any.
std::string onBrighterText(int count)
{
    return count ? format("; %d on a brighter neighbour (no top %.0f dB clear of its skirt)", count, kStandsClearDb)
                 : std::string();
}

// One point's reading, a line of the check's workings.
std::string pointWorkings(const PhantomPointTarget& point, const SpotMeasure& spot, const PointAllowance& allowance,
                          double crowding, double flank, double pixels, double dbPerGrey)
{
    std::string line = format("  at %.1f, %.1f: ", point.x / 1000, point.z / 1000);
    if (!spot.top)
        return line + "no top: " + spot.noTop + "\n";
    line += format("top %d, %.2f mm off (at most %.2f: %.2f, %.2f of crowding, %.2f of speckle and skirt pull",
                   spot.peak, spot.offset / 1000,
                   (allowance.offset + crowding + spot.pull + spot.plateau + flank) / 1000, allowance.offset / 1000,
                   crowding / 1000, spot.pull / 1000);
    if (flank > 0)
        line += format(", %.2f of a brighter one's flank beside it", flank / 1000);
    // Said where it moves the figure shown (µm).
    if (spot.plateau >= 5)
        line += format(spot.clipped ? ", %.2f of its white top's lines" : ", %.2f of the lines' spacing",
                       spot.plateau / 1000);
    line += ")";
    line += spot.clipped      ? std::string(", clipped white: no width")
            : spot.width >= 0 ? format(", %.2f mm wide (at most %.2f)", spot.width / 1000,
                                     (kWidthAllowance * allowance.width + pixels) / 1000)
                              : std::string(", no width");
    line += format(", %.1f dB over the speckle", spot.below);
    if (spot.onBrighter)
        line += spot.skirt >= 0 ? format(", on a brighter neighbour's skirt (%.1f dB over its brightest beside it, "
                                         "%d grey; a top of its own stands %.0f dB clear)",
                                         (spot.peak - spot.skirt) * dbPerGrey, spot.skirt, kStandsClearDb)
                                : std::string(", on a brighter neighbour's skirt (none beside it clear of the spots "
                                              "to tell its top from)");
    else if (spot.skirt >= 0)
        line += format(", %.1f dB over a brighter neighbour's skirt beside it (%d grey)",
                       (spot.peak - spot.skirt) * dbPerGrey, spot.skirt);
    return line + "\n";
}

// How a point in a cyst of the board is searched for, a line of the
// check's workings; empty for a point in none.
std::string cystWorkings(const simulators::PciSimulatedPhantom& phantom, const PhantomPointTarget& point,
                         double width, bool kept)
{
    for (const auto& cyst : phantom.cysts()) {
        const double wall = cyst.radius - std::hypot(point.x - cyst.x, point.z - cyst.z);
        if (wall <= 0)
            continue;
        const std::string said = format("    in a cyst of %.2f mm, its wall %.2f mm off, the beam %.2f mm wide: ",
                                        cyst.radius / 1000, wall / 1000, width / 1000);
        return said + (kept ? format("searched, and its speckle taken, where the wall lies a beam's width off\n")
                            : format("the wall lies under the beam's width and %.2f mm off, the speckle past it "
                                     "read with the point\n",
                                     kCystKeepsLeast / 1000));
    }
    return {};
}

// Whether a point lies in a cyst of the board whose wall lies within a
// beam's width of it (cystInterior keeps none of it): the speckle past the
// wall reaches its spot.
bool inSmallCyst(int display, const simulators::PciSimulatedPhantom& phantom, const PhantomPointTarget& point,
                 double width)
{
    const bool inCyst = std::any_of(phantom.cysts().begin(), phantom.cysts().end(), [&](const auto& cyst) {
        return std::hypot(point.x - cyst.x, point.z - cyst.z) < cyst.radius;
    });
    return inCyst && !cystInterior(display, phantom, point, width);
}

// Whether every pixel the picture's field holds is black (none held: not).
bool blackField(const GreyImage& image, const PixelMap& map, const ImagedField& field)
{
    bool held = false;
    for (int v = 0; v < image.height; ++v)
        for (int u = 0; u < image.width; ++u)
            if (field.holds(map.lateral(u), map.depth(v))) {
                if (image.at(u, v) > 0)
                    return false;
                held = true;
            }
    return held;
}

// The points whose top stands too little over the speckle about them to
// be told from a grain, said alike in B and compound.
std::string tooFaintText(int count)
{
    return count ? format("; %d too faint to place (under %.0f dB over the speckle)", count, kPlaceShowsDb)
                 : std::string();
}

// The points whose forecast puts a right picture's top too little over the
// speckle about them to be placed, said alike in B and compound.
std::string foreseenFaintText(int count)
{
    return count ? format("; %d forecast too faint to place (under %.0f dB over the speckle)", count,
                          kForecastFaintDb)
                 : std::string();
}

// What the forecast says of a point's top, a line of the check's workings.
std::string forecastWorkings(double forecast, TopForecast foreseen)
{
    const std::string over = forecast >= 1e9 ? std::string("no speckle about it to be told from")
                                             : format("%.1f dB over the speckle", forecast);
    switch (foreseen) {
    case TopForecast::held:
        return format("forecast %s: held by its forecast, at least %.0f", over.c_str(), kForecastHeldDb);
    case TopForecast::faint:
        return format("forecast %s: too faint to place, under %.0f", over.c_str(), kForecastFaintDb);
    case TopForecast::unsure:
        break;
    }
    return format("forecast %s: placed where the picture's top stands %.0f over the speckle about it", over.c_str(),
                  kPlaceShowsDb);
}

// What the forecast says of a point's crest beside a brighter neighbour,
// said on the point's line of the check's workings; empty beside none.
// Where the crowding allowed stands for the neighbour's pull, the flank
// neither cuts the search nor pulls (`pulls`).
std::string crestWorkings(const CrestForecast& crest, bool pulls)
{
    if (!crest.beside)
        return {};
    const std::string dip = crest.dipDb > 0
                                ? format("its top %.1f dB over the crest's dip %.2f mm towards it", crest.dipDb,
                                         crest.dip / 1000)
                                : std::string("the crest rising all the way to it");
    const std::string said = format("; beside a neighbour %.1f dB brighter %.2f mm across the beam, the forecast "
                                    "(the lines' places and phases least favourable) puts %s",
                                    crest.brighterDb, crest.distance / 1000, dip.c_str());
    if (!crest.ownTop())
        return said + format(": no top of its own (one stands %.0f dB clear), not placed", kOwnTopDb);
    return said + (pulls ? format(": a top of its own, searched within %.2f mm, its flank pulling it up to %.2f mm",
                                  crest.dip / 1000, crest.pull / 1000)
                         : std::string(": a top of its own, held as crowded"));
}

// The forecast of a point's crest beside a far brighter neighbour, in a
// picture of `dbPerGrey` searched within `radius` µm of it: beside it
// where the crowding allowed does not already reach the search's edge.
CrestForecast crestBeside(const BeamWidth& beam, const ProbeGeometry& probe,
                          const simulators::PciSimulatedPhantom& phantom, const PhantomPointTarget& point,
                          const PointAllowance& allowance, double beamWidth, double radius, double dbPerGrey)
{
    CrestForecast crest = brighterNeighbourCrest(beam, probe, point, phantom.points(), beamWidth,
                                                 std::min(radius, kPeakReach), kWhiteGrey * dbPerGrey);
    crest.beside = crest.beside && allowance.offset + allowance.crowding < radius;
    return crest;
}

// The points with no top of their own beside a brighter neighbour.
std::string noOwnTopText(int count)
{
    return count ? format("; %d with no top of its own beside a brighter neighbour (forecast under %.0f dB over the "
                          "crest's dip towards it)",
                          count, kOwnTopDb)
                 : std::string();
}

// The points in such a cyst whose top does not stand clear of the speckle
// past its wall, said alike in B and compound.
std::string smallCystText(int count)
{
    return count ? format("; %d in a cyst whose wall lies within a beam's width: not told from it", count)
                 : std::string();
}

// The board's points that the check leaves out, said where there are any.
std::string edgePoints(const simulators::PciSimulatedPhantom& phantom, const ImagedField& field)
{
    const int edge = pointsAtPictureEdges(phantom, field);
    return edge ? format("; %d at the edges unchecked", edge) : std::string();
}

// Whether, across the beam from `point` towards a brighter neighbour
// within `reach` µm of half way to it, a right picture's crest still stands
// within 6 dB of the point's top half way there: the beam's whole pattern
// (below a shallow focus its skirt reaches millimetres aside) spreads the
// neighbour's echo and the point's own that far. `beamWidth` is the width
// the point is held to there, the array's end widening it.
bool skirtHoldsCrest(const BeamWidth& beam, const ProbeGeometry& probe,
                     const simulators::PciSimulatedPhantom::Point& point,
                     const std::vector<simulators::PciSimulatedPhantom::Point>& all, double beamWidth, double reach)
{
    constexpr double kSixDbPower = 0.25;
    const BeamPlace place = probe.place(point.x, point.z);
    if (point.amplitude <= 0 || !beam.valid() || !(beam.at(place.along) > 0))
        return false;
    std::optional<BeamProfile> profile;
    for (const auto& other : all) {
        const double dx = other.x - point.x, dz = other.z - point.z, distance = std::hypot(dx, dz);
        const double across = dx * place.dirZ - dz * place.dirX, along = dx * place.dirX + dz * place.dirZ;
        if (!(distance > 0) || distance / 2 >= reach || std::abs(across) <= std::abs(along) ||
            other.amplitude <= point.amplitude)
            continue;
        if (!profile)
            profile.emplace(beam, place.along, probe.lineSpacing(place.along),
                            std::max(beamWidth / beam.at(place.along), 1.0));
        const double ratio = other.amplitude / point.amplitude;
        if ((1 + ratio * ratio) * profile->power(distance / 2) >= kSixDbPower)
            return true;
    }
    return false;
}

} // namespace

PointAllowance pointAllowance(const BeamWidth& beam, const ProbeGeometry& probe, double x, double z, double nearest,
                              double brighter)
{
    if (!beam.valid())
        return {};
    const BeamPlace at = probe.place(x, z);
    const EndCut cut = endCut(beam, probe, at);
    PointAllowance allowance{kPointTolerance + cut.lean, beam.at(at.along) / (1 - cut.share)};
    const double widest = kWidthAllowance * allowance.width;
    if (nearest < std::sqrt(2.0) * widest)
        allowance.crowding =
            nearest * std::min(1.0, std::max(brighter, 1.0) * std::exp2(-4 * nearest * nearest / (widest * widest)));
    return allowance;
}

NearestPoint nearestPoint(const simulators::PciSimulatedPhantom& phantom, const PhantomPointTarget& point)
{
    NearestPoint nearest;
    for (const auto& other : phantom.points()) {
        const double distance = std::hypot(other.x - point.x, other.z - point.z);
        if (distance > 0 && distance < nearest.distance && point.amplitude != 0)
            nearest = {distance, std::max(std::abs(other.amplitude / point.amplitude), 1.0)};
    }
    return nearest;
}

double lineSampling(double lineSpacing)
{
    return std::hypot(kPointTolerance, lineSpacing / 2) - kPointTolerance;
}

double specklePull(double width, int top, int speckle, double dbPerGrey)
{
    if (top <= 0)
        return 0;
    return specklePullOver(width, (top - std::max(speckle, 0)) * dbPerGrey);
}

double specklePullOver(double width, double overDb)
{
    return width > 0 ? width * 3 / 4 * std::pow(10.0, -overDb / 20) : 0.0;
}

double heldPull(const SpotMeasure& spot, double width, double forecastDb, bool besideBrighter)
{
    const double speckle =
        std::min(specklePullOver(width, spot.below), specklePullOver(width, forecastDb - kPullUnderForecastDb));
    const bool skirtOver = spot.clear < spot.below;
    return skirtOver && !besideBrighter ? std::max(speckle, specklePullOver(width, spot.clear)) : speckle;
}

SpotMeasure measureSpot(const GreyImage& image, const SpotSearch& search)
{
    SpotMeasure spot;
    const int mx = search.micronsX, my = search.micronsY;
    const FoundPoint found = brightestNear(image, search.at, search.radius, mx, my, search.within);
    // The brightest pixel on the edge of a search that no neighbour cut
    // is a flank of a spot further off, not a top, as is one on the edge
    // of a search a brighter neighbour's flank cut; so is one beside a
    // brighter pixel the search does not keep to (a cyst's wall).
    const auto bordersBrighter = [&] {
        for (int v = found.y - 1; v <= found.y + 1; ++v)
            for (int u = found.x - 1; u <= found.x + 1; ++u)
                if (image.contains(u, v) && !search.within(u, v) && image.at(u, v) > found.grey)
                    return true;
        return false;
    };
    const bool atEdge = (!search.cut || search.flankCut) && found.offset >= search.radius - 1.5 * std::max(mx, my);
    const bool byWall = found.found && search.within && bordersBrighter();
    spot.top = found.found && !atEdge && !byWall;
    if (!spot.top) {
        // A search whose brightest is a far brighter neighbour's skirt is
        // drowned by it: whatever top the point has there does not show.
        spot.onBrighter = atEdge && found.found && onBrighterSkirt(image, found.x, found.y, found.grey, search.skirts);
        // Why none is: what the search found instead.
        spot.noTop = !found.found      ? std::string("no pixel of the picture searched")
                     : spot.onBrighter ? format("its brightest, %d grey %.2f mm off at the search's edge, lies on a "
                                                "brighter neighbour's skirt, which drowns the search",
                                                found.grey, found.offset / 1000)
                     : byWall     ? format("its brightest, %d grey %.2f mm off, borders brighter speckle past the "
                                           "cyst's wall",
                                           found.grey, found.offset / 1000)
                                  : format("its brightest, %d grey %.2f mm off, lies at the search's edge: a flank of "
                                           "something beyond, not a top",
                                           found.grey, found.offset / 1000);
        return spot;
    }
    spot.peak = found.grey;
    spot.onBrighter = topOnBrighterSkirt(image, found, search.at, search.radius, search.within, search.skirts);
    // A top clipped white spreads as wide as the beam there, and further:
    // the white is taken whole as far as two beams' widths from the
    // brightest pixel, which may lie at its end.
    const int box = static_cast<int>(2 * std::max(kPeakReach, search.beamWidth) / std::min(mx, my));
    const PixelSpot clipped = clippedMiddle(image, found.x, found.y, box, box);
    spot.clipped = clipped.valid || found.grey >= image.fullScale - kClippedGreys;
    spot.plateau = spot.clipped ? search.lineSpacing / 2 : lineSampling(search.lineSpacing);
    const PixelSpot white = spot.clipped && !clipped.valid ? whiteMiddle(image, found.x, found.y, box, box) : PixelSpot{};
    const PixelSpot peak = clipped.valid ? clipped
                           : white.valid ? white
                                         : peakBetweenPixels(image, found.x, found.y, search.dirX, search.dirZ,
                                                             std::min(search.radius, kPeakReach), mx, my,
                                                             search.echoSigma);
    const double x = peak.x, y = peak.y;
    const PixelSpot& place = search.place.valid ? search.place : search.at;
    spot.offset = std::hypot((x - place.x) * mx, (y - place.y) * my);
    // Across the line through the point, as far as the spot parts from the
    // others' within its reach.
    const double reach = 4 * search.radius;
    for (const PixelSpot& there : search.neighbours)
        spot.apart = spot.apart && (!there.valid || partsFrom(image, x, y, there.x, there.y));
    // Spots that do not part while the points lie further apart than such
    // spots may overlap are too wide: measured as such.
    spot.apart = spot.apart || !search.crowdable;
    // Across the beam the crest is followed no further than half way to a
    // neighbour beside it: a crest still 6 dB bright there runs on into
    // that neighbour's spot, and the two do not part along it, whatever a
    // straight line between their tops crossed.
    double across = reach;
    for (const PixelSpot& there : search.neighbours) {
        const double du = there.x - x, dv = there.y - y;
        const double acrossBeam = du * search.dirZ - dv * search.dirX, alongBeam = du * search.dirX + dv * search.dirZ;
        if (there.valid && std::abs(acrossBeam) > std::abs(alongBeam))
            across = std::min(across, std::hypot(du * mx, dv * my) / 2);
    }
    if (spot.apart)
        spot.width = widthAt6Db(image, x, y, search.dirZ, -search.dirX, mx, my, across);
    if (spot.apart && spot.width < 0 && across < reach && (search.crowdable || search.skirtHolds))
        spot.apart = false;
    // The speckle about the spot, clear of its main lobe (as wide as the
    // beam, or as the spot is drawn where that is wider) and of the other
    // points' spots.
    const double lobe = std::max(search.beamWidth, spot.width);
    const auto kept = [&](int u, int v) { return search.inField(u, v) && (!search.within || search.within(u, v)); };
    const int speckle = search.inField && lobe > 0
                            ? speckleAround(image, found.x, found.y, 1.25 * lobe, 2.5 * lobe, mx, my, search.others, kept)
                            : -1;
    const int skirt = brighterSkirt(image, found.x, found.y, found.grey, search.skirts);
    spot.skirt = skirt;
    spot.pull = specklePull(search.beamWidth, found.grey, std::max(speckle, skirt), image.dbPerGrey);
    spot.below = (found.grey - std::max(speckle, 0)) * image.dbPerGrey;
    spot.clear = (found.grey - std::max({speckle, skirt, 0})) * image.dbPerGrey;
    if (spot.clear < kWidthShowsDb)
        spot.width = -1;
    return spot;
}

Check checkPoints(int display, const simulators::PciSimulatedPhantom& phantom)
{
    const ImagedField field = ImagedField::current();
    const auto points = pointsInPicture(phantom, field);
    if (points.empty())
        return notChecked("points", format("none of the board's %zu point targets lies in the %.0f mm picture",
                                           phantom.points().size(), field.depth / 1000));
    const GreyImage image = onScale(grabGrey(display), L"B");
    int mx = 0, my = 0;
    lumboGetMicronsPerPixel(display, &mx, &my);
    const BeamWidth beam = BeamWidth::current();
    const PixelMap map = pixelMap(display);
    const ScattererForecast speckle(phantom, beam, field.probe);
    // The board lays speckle over the whole field: a right picture draws
    // it grey somewhere, however faint its points. One black all over
    // draws none of them, and says nothing of where they lie.
    if (map.valid && phantom.speckleDensity() > 0 && blackField(image, map, field))
        return {false,
                format("points: the picture drawn black all over, where the board lays speckle about its %zu "
                       "point target%s",
                       points.size(), points.size() == 1 ? "" : "s"),
                true,
                "points: every pixel of the picture's field black; the board lays speckle there, which a right "
                "picture draws grey\n"};
    std::vector<PixelSpot> places;
    for (const auto& point : phantom.points())
        places.push_back(drawnPixelOf(display, phantom, point.x, point.z));
    int within = 0, narrow = 0, crowded = 0, faint = 0, unbounded = 0, unplaced = 0, onSkirt = 0, white = 0;
    int smallCyst = 0, foreseenFaint = 0, noOwnTop = 0;
    std::string workings = format("points, each where the board puts it (x, z mm), its top's grey, how far off "
                                  "(mm) against what it may be, its width (mm) against what it may be, and how "
                                  "far its top stands over the speckle about it (dB):\n");
    double worst = -1, widest = -1;
    double farthestOffset = 0, farthestAllowed = 0, farthestRadius = 0, farthestPull = 0;
    const PhantomPointTarget* farthest = nullptr;
    const PhantomPointTarget* broadest = nullptr;
    double broadestFound = 0, broadestAllowed = 0;
    for (const auto& point : points) {
        const PixelSpot at = pixelOf(display, point.x, point.z);
        const BeamPlace place = field.probe.place(point.x, point.z);
        // A board of another speed of sound draws its points further off
        // along their lines: each is searched for where it is drawn, as far
        // as its neighbours there leave room, and held to where the board
        // puts it.
        const PixelSpot drawnAt = drawnPixelOf(display, phantom, point.x, point.z);
        const double radius = searchRadius(phantom, point, kSearch);
        const NearestPoint nearest = nearestPoint(phantom, point);
        const PointAllowance allowance =
            pointAllowance(beam, field.probe, point.x, point.z, nearest.distance, nearest.brighter);
        SpotSearch search;
        search.lineSpacing = field.probe.lineSpacing(place.along);
        search.at = drawnAt.valid ? drawnAt : at;
        search.place = at;
        search.dirX = place.dirX;
        search.dirZ = place.dirZ;
        search.radius = radius;
        search.cut = radius < kSearch;
        search.micronsX = mx;
        search.micronsY = my;
        search.echoSigma = beam.echoSigma();
        search.beamWidth = allowance.width > 0 ? allowance.width : beam.at(place.along);
        search.crowdable = allowance.crowding > 0;
        search.skirtHolds =
            skirtHoldsCrest(beam, field.probe, point, phantom.points(), search.beamWidth, 4 * radius);
        // The spots a point's must part from: the others' within its reach.
        for (const auto& other : phantom.points()) {
            const double distance = std::hypot(other.x - point.x, other.z - point.z);
            if (distance > 0 && distance <= 4 * radius)
                search.neighbours.push_back(drawnPixelOf(display, phantom, other.x, other.z));
        }
        for (const PixelSpot& other : places)
            if (other.valid && std::hypot(other.x - at.x, other.y - at.y) > 0.5)
                search.others.push_back(other);
        search.skirts = skirtWay(display, phantom, point, search.beamWidth);
        // A brighter neighbour's flank that raises the point's crest short
        // of half way keeps the search short of the crest's dip towards it,
        // past which the flank rises over the point's top; a dip under 6 dB
        // leaves the spot no width on that side. Where the crowding allowed
        // already reaches the search's edge, it allows whatever top the
        // picture draws there, and the forecast adds nothing; where any is
        // allowed, it stands for the neighbour's pull, no more than the
        // forecast's (the least favourable of the lines' places and phases),
        // and the forecast says whether a top of its own shows.
        const CrestForecast crest =
            crestBeside(beam, field.probe, phantom, point, allowance, search.beamWidth, radius, image.dbPerGrey);
        const bool flankPulls = crest.beside && !(allowance.crowding > 0);
        if (flankPulls && crest.dip < search.radius) {
            search.radius = crest.dip;
            search.cut = true;
            search.flankCut = true;
        }
        search.skirtHolds = search.skirtHolds || (crest.beside && crest.dipDb < kWidthDipDb);
        if (map.valid)
            search.inField = [&](int u, int v) { return field.holds(map.lateral(u), map.depth(v), 500); };
        search.within = cystInterior(display, phantom, point, search.beamWidth);
        SpotMeasure spot = measureSpot(image, search);
        const double forecast =
            pointOverSpeckleDb(phantom, speckle, point.x, point.z, point.amplitude, search.beamWidth);
        const TopForecast foreseen = topForecast(forecast);
        if (foreseen == TopForecast::held)
            spot.pull = heldPull(spot, search.beamWidth, forecast, crest.beside);
        const bool top = spot.top, apart = spot.apart;
        const double offset = spot.offset, width = spot.width, pull = spot.pull, below = spot.below;
        const double clear = spot.clear;
        const double flank = flankPulls ? crest.pull : 0;
        const double crowding = apart          ? 0
                                : crest.beside ? std::min(allowance.crowding, crest.pull)
                                               : allowance.crowding;
        std::string said = pointWorkings(point, spot, allowance, crowding, flank, 2.0 * mx,
                                         image.dbPerGrey);
        workings += said.insert(said.size() - 1,
                                "; " + forecastWorkings(forecast, foreseen) + crestWorkings(crest, flankPulls));
        const std::string inCyst = cystWorkings(phantom, point, search.beamWidth, static_cast<bool>(search.within));
        workings += inCyst;
        // A top that may be a far brighter neighbour's skirt, or stands too
        // little above the speckle about it to be told from a grain: such
        // a point is neither placed nor failed.
        if (spot.onBrighter) {
            ++onSkirt;
            continue;
        }
        // Where the forecast fills the dip to a brighter neighbour to the
        // point's top, a right picture shows no top of its own to place.
        if (crest.beside && !crest.ownTop()) {
            ++noOwnTop;
            continue;
        }
        // In a cyst whose wall lies under a beam's width off, the speckle
        // past the wall reaches the point's spot: where its top does not
        // stand clear of that speckle, it is not told from the wall.
        if (!inCyst.empty() && !search.within && (!top || below < kPlaceShowsDb)) {
            ++smallCyst;
            continue;
        }
        // The forecast, not the picture, says whether a right picture's top
        // stands clear of the speckle there.
        if (foreseen == TopForecast::faint) {
            ++foreseenFaint;
            continue;
        }
        if (top && below < kPlaceShowsDb && foreseen == TopForecast::unsure) {
            ++unplaced;
            continue;
        }
        const double tolerance = allowance.offset + crowding + pull + spot.plateau + flank;
        within += offset <= tolerance;
        crowded += !apart;
        if (offset / tolerance > worst) {
            worst = offset / tolerance;
            farthest = &point;
            farthestOffset = offset;
            farthestAllowed = tolerance;
            farthestRadius = search.radius;
            farthestPull = pull;
        }
        if (!apart || !top)
            continue;
        if (spot.clipped) {
            ++white;
            continue;
        }
        // A spot too faint to fall 6 dB clear of the speckle shows no width;
        // nor one that stays that bright as far as it is followed.
        if (width < 0) {
            ++(clear >= kWidthShowsDb ? unbounded : faint);
            continue;
        }
        // Against the width allowed there, and the pixels it is drawn on.
        const double expected = allowance.width;
        const double allowed = kWidthAllowance * expected + 2.0 * mx;
        narrow += expected <= 0 || width <= allowed;
        if (expected > 0 && width / allowed > widest) {
            widest = width / allowed;
            broadest = &point;
            broadestFound = width;
            broadestAllowed = expected;
        }
    }
    const int total = static_cast<int>(points.size());
    const bool placed = within + unplaced + onSkirt + smallCyst + foreseenFaint + noOwnTop == total;
    const bool sharp =
        narrow + crowded + faint + white + unplaced + onSkirt + smallCyst + foreseenFaint + noOwnTop == total;
    // The line says where the farthest and the widest lie when they fail;
    // the workings always.
    std::string text = format("points: %d of %zu in place", within, points.size());
    if (farthest) {
        const std::string where = format(" at %.1f, %.1f", farthest->x / 1000, farthest->z / 1000);
        const bool far = worst > 1;
        const std::string off = farthestOffset >= 1e9 ? format("no spot's top within %.2f mm", farthestRadius / 1000)
                                                      : format("farthest %.2f mm off", farthestOffset / 1000);
        text += format(" (%s%s, at most %.2f)", off.c_str(), far ? where.c_str() : "", farthestAllowed / 1000);
        workings += format("%s%s, at most %.2f with %.2f of speckle and skirt pull\n", off.c_str(), where.c_str(),
                           farthestAllowed / 1000, farthestPull / 1000);
    }
    if (broadest) {
        const std::string where = format(" at %.1f, %.1f", broadest->x / 1000, broadest->z / 1000);
        const double most = kWidthAllowance * broadestAllowed + 2.0 * mx;
        text += format("; %d narrow (widest %.2f mm%s, at most %.2f)", narrow, broadestFound / 1000,
                       widest > 1 ? where.c_str() : "", most / 1000);
        workings += format("widest %.2f mm%s, at most %.2f: %.1f times the %.2f the array and focus allow there "
                           "and two pixels\n",
                           broadestFound / 1000, where.c_str(), most / 1000, kWidthAllowance, broadestAllowed / 1000);
    }
    text += edgePoints(phantom, field);
    text += tooFaintText(unplaced);
    text += foreseenFaintText(foreseenFaint);
    text += smallCystText(smallCyst);
    text += onBrighterText(onSkirt);
    text += noOwnTopText(noOwnTop);
    if (crowded)
        text += format("; %d not parting from a neighbour: no width", crowded);
    if (faint)
        text += format("; %d too faint for a width", faint);
    if (white)
        text += format("; %d clipped white: no width", white);
    if (unbounded)
        text += format("; %d not falling 6 dB across the beam: no width", unbounded);
    if (unplaced || faint)
        workings += format("too faint to place: under %.0f dB over the speckle; for a width: under %.0f dB over the "
                           "speckle or a brighter neighbour's skirt\n",
                           kPlaceShowsDb, kWidthShowsDb);
    // A board of another speed of sound is drawn to another depth scale:
    // its points are held where the board puts them all the same, and a
    // line that fails says why they may lie off.
    const SoundScale sound = SoundScale::of(phantom);
    if (sound.differs()) {
        workings += sound.said() + ": each point searched for as much further along its line as that draws it, "
                                   "and held to where the board puts it\n";
        if (!(placed && sharp))
            text += "; " + sound.drawn() + format(" (board %.0f m/s)", sound.board);
    }
    return {placed && sharp, text, true, workings};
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
    const BeamWidth beam = BeamWidth::current();
    const std::vector<DrawnPoint> drawn =
        drawnPoints(display, onScale(greyOf(grabRgb(display)), L"Compound"), phantom, points,
                    [&](double along) { return beam.at(along); });
    const PointAgreement agreement = comparePoints(drawn, reference);
    if (!agreement.whole) {
        // The first point lost, in either picture, and how far its spot
        // was searched for.
        std::size_t lost = 0;
        while (lost + 1 < points.size() && lost < drawn.size() && lost < reference.size() && drawn[lost].found &&
               reference[lost].found)
            ++lost;
        const PhantomPointTarget& point = points[lost];
        const double searched = searchRadius(phantom, point, kSpotSearch);
        const bool inCompound = lost >= drawn.size() || !drawn[lost].found;
        const std::string line = format("points against B: not all of the %zu in the picture found: at %.1f, %.1f mm "
                                        "%s shows no spot within %.2f mm of where it is drawn",
                                        points.size(), point.x / 1000, point.z / 1000,
                                        inCompound ? "compound" : "B", searched / 1000);
        // Each point, found or not in either picture.
        std::string workings = line + "\n";
        for (std::size_t i = 0; i < points.size(); ++i)
            workings += format("  at %.1f, %.1f: %s in compound, %s in B\n", points[i].x / 1000, points[i].z / 1000,
                               i < drawn.size() && drawn[i].found ? "found" : "no spot",
                               i < reference.size() && reference[i].found ? "found" : "no spot");
        return {false, line, true, workings};
    }
    // Held to B, and with it to the board's places: each spot as near where
    // B draws it as B's own allowances leave room for, and 0.3 mm more.
    double worstB = -1, worstBoard = -1;
    HeldOff fromB, fromBoard;
    int unplaced = 0, onSkirt = 0, smallCyst = 0, foreseenFaint = 0, noOwnTop = 0;
    const ScattererForecast speckle(phantom, beam, field.probe);
    double fainter = 0, worstFaint = -1;
    HeldOff dimmest;
    const GreyScale compoundScale = displayGreyScale(L"Compound"), bScale = displayGreyScale(L"B");
    std::vector<double> steers{0.0};
    for (const double steer : ImagedField::compound().steers)
        steers.push_back(steer);
    // How the frames reaching the farthest from B's draw it, where its top
    // is clipped.
    std::string fromBFrames;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const PhantomPointTarget& point = points[i];
        const NearestPoint nearest = nearestPoint(phantom, point);
        const PointAllowance allowance =
            pointAllowance(beam, field.probe, point.x, point.z, nearest.distance, nearest.brighter);
        const double width = allowance.width > 0 ? allowance.width : beam.at(field.probe.place(point.x, point.z).along);
        // B's place of a point that its forecast gives no top of its own
        // beside a brighter neighbour is no place to hold compound's to.
        const CrestForecast crest = crestBeside(beam, field.probe, phantom, point, allowance, width,
                                                searchRadius(phantom, point, kSearch), reference[i].dbPerGrey);
        if (crest.beside && !crest.ownTop()) {
            ++noOwnTop;
            continue;
        }
        const TopForecast foreseen =
            topForecast(pointOverSpeckleDb(phantom, speckle, point.x, point.z, point.amplitude, width));
        const std::vector<FrameLean> frames = framesReaching(beam, field, steers, point.x, point.z);
        const PointHeld held = holdAgainstB(allowance, width, drawn[i], reference[i], point.x, point.z, compoundScale,
                                            bScale, foreseen, clippedTopSpread(frames));
        if (held.onBrighter) {
            ++onSkirt;
            continue;
        }
        if (held.foreseenFaint) {
            ++foreseenFaint;
            continue;
        }
        if (!held.placed) {
            ++(inSmallCyst(display, phantom, point, width) ? smallCyst : unplaced);
            continue;
        }
        fainter = std::max(fainter, held.fainter);
        if (held.fainter - held.allowedFainter > worstFaint) {
            worstFaint = held.fainter - held.allowedFainter;
            dimmest = {&point, held.fainter, held.allowedFainter};
        }
        if (held.offB / held.allowedB > worstB) {
            worstB = held.offB / held.allowedB;
            fromB = {&point, held.offB, held.allowedB};
            fromBFrames = held.clippedSpread > 0 ? format(", %.2f of it the lean, by the array's end, of the frames "
                                                          "under its top clipped white (%s)",
                                                          held.clippedSpread / 1000, framesSaid(frames).c_str())
                                                   : std::string();
        }
        if (held.offBoard / held.allowedBoard > worstBoard) {
            worstBoard = held.offBoard / held.allowedBoard;
            fromBoard = {&point, held.offBoard, held.allowedBoard};
        }
    }
    const std::string faint = tooFaintText(unplaced) + foreseenFaintText(foreseenFaint) + smallCystText(smallCyst) +
                              onBrighterText(onSkirt) + noOwnTopText(noOwnTop);
    // The dimmest against what it may be, where one is too faint.
    const std::string dimmer = worstFaint > 0 ? format("%.1f dB fainter at %.1f, %.1f (at most %.1f)", dimmest.off,
                                                       dimmest.point->x / 1000, dimmest.point->z / 1000,
                                                       dimmest.allowed)
                                              : format("%.1f dB fainter", fainter);
    if (!fromB.point) {
        const std::string line = format("points against B: none of the %zu placed%s%s", points.size(), faint.c_str(),
                                        edgePoints(phantom, field).c_str());
        return {true, line, true,
                line + format(": a point is held to B where its forecast puts its top %.0f dB over the speckle "
                              "about it, or %.0f and B's top stands %.0f over it, and has a top of its own beside a "
                              "far brighter neighbour",
                              kForecastHeldDb, kForecastFaintDb, kPlaceShowsDb)};
    }
    // Where the farthest lies, and how far it may, is said on the line
    // where it is too far; always in the workings.
    const auto where = [](bool far, const HeldOff& held) {
        return far ? format(" at %.1f, %.1f (at most %.2f)", held.point->x / 1000, held.point->z / 1000,
                            held.allowed / 1000)
                   : std::string();
    };
    return {worstB <= 1 && worstFaint <= 0 && worstBoard <= 1,
            format("points against B: %zu within %.2f mm of B's%s, %s, %.2f mm off the board's%s%s%s",
                   points.size() - unplaced - onSkirt - smallCyst - foreseenFaint - noOwnTop, fromB.off / 1000,
                   where(worstB > 1, fromB).c_str(),
                   dimmer.c_str(), fromBoard.off / 1000, where(worstBoard > 1, fromBoard).c_str(), faint.c_str(),
                   edgePoints(phantom, field).c_str()),
            true,
            format("points against B: farthest from B's %.2f mm%s%s; farthest from the board's %.2f mm%s; the "
                   "faintest %.1f dB fainter than in B%s (each may be %.0f dB fainter, and more by what the "
                   "speckle about it adds to its top in B and takes from it in compound)",
                   fromB.off / 1000, where(true, fromB).c_str(), fromBFrames.c_str(), fromBoard.off / 1000,
                   where(true, fromBoard).c_str(),
                   fainter,
                   dimmest.point ? format(", the nearest its bound %.1f dB at %.1f, %.1f (at most %.1f)", dimmest.off,
                                          dimmest.point->x / 1000, dimmest.point->z / 1000, dimmest.allowed)
                                       .c_str()
                                 : "",
                   kFainterDb)};
}

PointHeld holdAgainstB(const PointAllowance& allowance, double width, const DrawnPoint& drawn, const DrawnPoint& b,
                       double x, double z, const GreyScale& drawnScale, const GreyScale& bScale,
                       TopForecast foreseen, double clippedSpread)
{
    PointHeld held;
    held.onBrighter = drawn.onBrighter || b.onBrighter;
    held.foreseenFaint = foreseen == TopForecast::faint;
    held.placed =
        !held.onBrighter && (foreseen == TopForecast::held || (foreseen == TopForecast::unsure && placeable(b)));
    if (!held.placed)
        return held;
    const double leeway = againstBLeeway(allowance, width, drawn, b);
    held.offB = std::hypot(drawn.lateral - b.lateral, drawn.depth - b.depth);
    // B's top on compound's grey scale: where it reaches what compound
    // draws the converter's full scale at, compound's top is clipped too,
    // told from B's echo and compound's range, not from compound's own
    // picture, whose error would widen its allowance.
    const double top = bScale.db(b.peak);
    const double expected = (top - drawnScale.rejectDb) / drawnScale.dbPerGrey;
    const bool clipped = b.clipped || expected >= fullScaleGrey(drawnScale) - kClippedGreys;
    held.clippedSpread = clipped ? clippedSpread : 0;
    held.allowedB = kAgainstB + leeway + held.clippedSpread;
    // To the board, as far as B may draw it there and 0.3 mm: compound's
    // own pull is spent on the way to B's spot, not again beyond it, or
    // points moved a millimetre would pass under a deep beam.
    const double bOwn =
        (b.apart ? 0 : allowance.crowding) + specklePull(width, b.peak, std::max(b.speckle, b.skirt), b.dbPerGrey);
    held.offBoard = std::hypot(drawn.lateral - x, drawn.depth - z);
    held.allowedBoard = allowance.offset + bOwn + kAgainstB;
    // The speckle in either picture against B's top, in amplitude: against
    // compound's own top it would grow as compound dims the point, and
    // excuse the dimming it should show.
    const auto share = [top](int speckle, const GreyScale& scale) {
        return speckle > 0 ? std::min(std::pow(10.0, -(top - scale.db(speckle)) / 20), 0.5) : 0.0;
    };
    // A narrower range than B's may put B's top past compound's whitest
    // grey: compound then draws it white, and only how far short of white
    // it falls says it fainter.
    held.fainter = expected > kWhiteGrey ? (kWhiteGrey - drawn.peak) * drawnScale.dbPerGrey
                                         : top - drawnScale.db(drawn.peak);
    held.allowedFainter = kFainterDb + 20 * std::log10(1 + share(std::max(b.speckle, b.skirt), bScale)) -
                          20 * std::log10(1 - share(std::max(drawn.speckle, drawn.skirt), drawnScale));
    return held;
}

double againstBLeeway(const PointAllowance& allowance, double width, const DrawnPoint& drawn, const DrawnPoint& b)
{
    const double crowding = drawn.apart && b.apart ? 0 : allowance.crowding;
    return crowding + specklePull(width, drawn.peak, std::max(drawn.speckle, drawn.skirt), drawn.dbPerGrey) +
           specklePull(width, b.peak, std::max(b.speckle, b.skirt), b.dbPerGrey);
}

} // namespace lumbo_image
