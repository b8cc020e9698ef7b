#include "lumbo-image/checks/CystCheck.h"

#include "lumbo-image/checks/BeamWidth.h"
#include "lumbo-image/checks/PointSpots.h"
#include "lumbo-image/phantom/DisplayGeometry.h"
#include "lumbo-image/phantom/PhantomTargets.h"
#include "lumbo-image/phantom/SoundScale.h"
#include "lumbo-image/predictions/ScattererForecast.h"
#include "lumbo/lumbo.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumbo_image {

namespace {

// Of the pixels read of a middle and of a ring, the fewest that tell them.
constexpr int kMiddleLeast = 4;
constexpr int kSpeckleLeast = 30;
// How far inside the picture's field its pixels are read (µm).
constexpr double kFieldMargin = 500;

int share(std::vector<int>& greys, int percent)
{
    if (greys.empty())
        return -1;
    const auto at = greys.begin() + static_cast<std::ptrdiff_t>((greys.size() - 1) * percent / 100);
    std::nth_element(greys.begin(), at, greys.end());
    return *at;
}

// The depths of the plain speckle's median are taken in bands this deep
// (µm), and the spots searched for this far apart (µm).
constexpr double kBandDepth = 2000;
constexpr double kSpotStep = 500;
// The fewest pixels of plain speckle a band's median is taken of.
constexpr int kBandLeast = 200;

// Whether the board lays its scatterers about (x, z) as densely as its
// speckle does on the average, over a disc of `radius` µm: at the centre
// and eight places about it, at most two with under a tenth of the
// average's power (a quarter of the disc may fall in a gap of its own).
bool denselyLaid(const ScattererForecast& speckle, const ProbeGeometry& probe, double x, double z, double radius)
{
    const BeamPlace at = probe.place(x, z);
    int sparse = 0;
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j) {
            const double u = i * radius / 2, v = j * radius / 2;
            sparse += speckle.power(x + u * at.dirZ + v * at.dirX, z - u * at.dirX + v * at.dirZ) < 0.1;
        }
    return sparse <= 2;
}

// Whether (x, z) lies within twice the arc a point's echo lights, along
// its line, and within a beam's width of it across.
bool withinPointsHalo(const ProbeGeometry& probe, const simulators::PciSimulatedPhantom::Point& point, double x,
                      double z, double beamWidth)
{
    const BeamPlace here = probe.place(x, z);
    const BeamPlace at = probe.place(point.x, point.z);
    const double across = std::abs(here.line - at.line) * probe.lineSpacing(at.along);
    return std::abs(here.along - at.along) <= 2 * kPointArcHalf && across <= beamWidth;
}

// The picture's greys on B's own grey scale: a cyst's darkness spans as
// many greys as the display's dynamic range gives it.
GreyImage bGreys(int display)
{
    return onScale(grabGrey(display), L"B");
}

} // namespace

DarkSpot darkestSpot(int display, const GreyImage& image, const simulators::PciSimulatedPhantom& phantom)
{
    DarkSpot darkest;
    const ImagedField field = ImagedField::current();
    const BeamWidth beam = BeamWidth::current();
    const PixelMap map = pixelMap(display);
    int mx = 0, my = 0;
    if (!field.valid() || !beam.valid() || !map.valid || !lumboGetMicronsPerPixel(display, &mx, &my) || mx <= 0 ||
        my <= 0 || phantom.speckleDensity() <= 0 || image.pixels.empty())
        return darkest;
    // The plain speckle's median, band by band down the lines.
    const auto bandOf = [&](double along) { return static_cast<std::size_t>(std::max(along, 0.0) / kBandDepth); };
    std::vector<std::vector<int>> bands(bandOf(field.depth) + 1);
    // Every other pixel each way tells a band's median as well.
    for (int v = 0; v < image.height; v += 2)
        for (int u = 0; u < image.width; u += 2) {
            const double x = map.lateral(u), z = map.depth(v);
            if (field.holds(x, z, kFieldMargin) && clearOfTargets(phantom, x, z, kCystClearOfTargets))
                bands[bandOf(field.probe.place(x, z).along)].push_back(image.at(u, v));
        }
    std::vector<int> median(bands.size(), -1);
    for (std::size_t i = 0; i < bands.size(); ++i)
        if (static_cast<int>(bands[i].size()) >= kBandLeast / 4)
            median[i] = share(bands[i], 50);
    const ScattererForecast scatterers(phantom, beam, field.probe);
    // The pixels within `to` µm of (x, z) that `keep` holds, through the
    // display's own map of its pixels (the same both ways).
    std::vector<int> greys;
    const auto greysWithin = [&](double x, double z, double to, const auto& keep) -> std::vector<int>& {
        greys.clear();
        const int cx = static_cast<int>(std::lround((x - map.x0) / map.dxPerPixel));
        const int cy = static_cast<int>(std::lround((z - map.z0) / map.dzPerPixel));
        const int rx = static_cast<int>(std::ceil(to / mx)), ry = static_cast<int>(std::ceil(to / my));
        for (int v = std::max(cy - ry, 0); v <= std::min(cy + ry, image.height - 1); ++v) {
            const double dz = map.depth(v) - z;
            for (int u = std::max(cx - rx, 0); u <= std::min(cx + rx, image.width - 1); ++u) {
                const double dx = map.lateral(u) - x;
                if (dx * dx + dz * dz <= to * to && keep(x + dx, z + dz))
                    greys.push_back(image.at(u, v));
            }
        }
        return greys;
    };
    // Each spot read as a cyst the board lacks would be (spotAt), its
    // middle a beam's width clear of the targets but points, its ring clear
    // of the picture's edges; a point in it lights no more than the arc a
    // cyst's middle leaves out. One darker than its depth's speckle where
    // the board lays its scatterers densely is held to the speckle about
    // it, as a cyst is (by the edges, and under the face, the speckle about
    // it is darker too), and then to how dark the board's own scatterers
    // leave it.
    for (double along = kSpotStep; along < field.depth; along += kSpotStep) {
        const std::size_t band = bandOf(along);
        if (median[band] < 0 || !(beam.at(along) > 0))
            continue;
        const double step = kSpotStep / field.probe.lineSpacing(along);
        for (double line = field.firstLine; line <= field.lastLine; line += step) {
            double x = 0, z = 0;
            field.probe.position(line, along, x, z);
            const CystForecast spot = spotAt(field, beam, x, z);
            if (!field.holds(x, z, spot.ringTo + kFieldMargin) ||
                !clearOfTargets(phantom, x, z, spot.middle + spot.beamWidth, nullptr, false))
                continue;
            // A spot a point's arc cuts to a sliver reads only the
            // display's dark fringe beside the point's echo: at least half
            // of it is read.
            const auto& points = phantom.points();
            const auto nearest = std::min_element(points.begin(), points.end(), [&](const auto& a, const auto& b) {
                return std::hypot(a.x - x, a.z - z) < std::hypot(b.x - x, b.z - z);
            });
            const bool pointNear = nearest != points.end() && std::hypot(nearest->x - x, nearest->z - z) <= spot.ringTo;
            // Right pictures draw a dark halo about a bright shallow point,
            // past the arc its echo lights and on both sides of it: a spot
            // centred within it is not told from a cyst about the point.
            if (pointNear && withinPointsHalo(field.probe, *nearest, x, z, spot.beamWidth))
                continue;
            const auto all = [](double, double) { return true; };
            const std::size_t whole = pointNear ? greysWithin(x, z, spot.middle, all).size() : 0;
            std::vector<int>& disc = greysWithin(x, z, spot.middle, [&](double u, double v) {
                return !pointNear || spot.inMiddle(phantom, u, v);
            });
            if (static_cast<int>(disc.size()) < kMiddleLeast || 2 * disc.size() < whole ||
                (median[band] - share(disc, kCystMiddlePercent)) * image.dbPerGrey < kPlainSpotDarkerDb ||
                !denselyLaid(scatterers, field.probe, x, z, spot.middle))
                continue;
            // How far under the speckle about it the picture draws a spot
            // (NaN where too few pixels tell).
            const auto drawnDarker = [&](const CystForecast& at) {
                const CystDrawn drawn = drawnCyst(display, image, phantom, at);
                return drawn.middlePixels < kMiddleLeast || drawn.specklePixels < kSpeckleLeast
                           ? std::numeric_limits<double>::quiet_NaN()
                           : drawn.darker();
            };
            const double darker = drawnDarker(spot);
            if (!(darker >= kPlainSpotDarkerDb) || (darkest.found && darker <= darkest.darker))
                continue;
            const double forecast = forecastDarkness(phantom, scatterers, spot);
            // A cyst about a point draws its middle dark on the point's far
            // side across the beam too, by as much as a cyst's middle is
            // (kCystDarkerDb), where the display's dark fringe beside a
            // bright point's echo lies on one side: the spot is read
            // mirrored across the beam through the nearest point as well.
            if (pointNear) {
                double fx = 0, fz = 0;
                field.probe.position(2 * field.probe.place(nearest->x, nearest->z).line - line, along, fx, fz);
                const CystForecast far = spotAt(field, beam, fx, fz);
                if (!field.holds(fx, fz, far.ringTo + kFieldMargin) ||
                    !clearOfTargets(phantom, fx, fz, far.middle + far.beamWidth, nullptr, false) ||
                    !(drawnDarker(far) >= kCystDarkerDb))
                    continue;
            }
            if (darker >= forecast + kSpotOverForecastDb)
                darkest = {true, x, z, darker, forecast};
        }
    }
    return darkest;
}

bool drawsAHole(int display, const simulators::PciSimulatedPhantom& phantom)
{
    return darkestSpot(display, bGreys(display), phantom).found;
}

double CystDrawn::darker() const
{
    return (speckle - middle) * dbPerGrey;
}

CystDrawn drawnCyst(int display, const GreyImage& image, const simulators::PciSimulatedPhantom& phantom,
                    const CystForecast& forecast)
{
    CystDrawn drawn;
    drawn.dbPerGrey = image.dbPerGrey;
    const ImagedField field = ImagedField::current();
    const PixelMap map = pixelMap(display);
    int mx = 0, my = 0;
    if (!field.valid() || !map.valid || !lumboGetMicronsPerPixel(display, &mx, &my) || mx <= 0 || my <= 0)
        return drawn;
    // Where the board puts it: a picture drawn to another depth scale (the
    // presets' speed of sound not the board's) draws it elsewhere.
    const PixelSpot centre = pixelOf(display, forecast.cyst.x, forecast.cyst.z);
    if (!centre.valid)
        return drawn;
    const double reach = forecast.ringTo + kFieldMargin;
    const int rx = static_cast<int>(std::ceil(reach / mx)), ry = static_cast<int>(std::ceil(reach / my));
    const int cx = static_cast<int>(std::lround(centre.x)), cy = static_cast<int>(std::lround(centre.y));
    // The middle by quarters about the centre, above, below and either
    // side: a cyst drawn aside lights the quarter towards where it is not.
    std::vector<int> quarters[4], ring;
    for (int v = cy - ry; v <= cy + ry; ++v)
        for (int u = cx - rx; u <= cx + rx; ++u) {
            if (!image.contains(u, v))
                continue;
            const double x = map.lateral(u), z = map.depth(v);
            if (!field.holds(x, z, kFieldMargin))
                continue;
            if (forecast.inMiddle(phantom, x, z)) {
                quarters[forecast.quarterOf(x, z)].push_back(image.at(u, v));
            } else if (forecast.inRing(phantom, x, z)) {
                ring.push_back(image.at(u, v));
            }
        }
    std::vector<int> middle;
    for (const auto& quarter : quarters)
        middle.insert(middle.end(), quarter.begin(), quarter.end());
    for (int q = 0; q < 4; ++q)
        if (tellsASide(quarters[q].size(), middle.size(), kMiddleLeast) && forecast.keepsAxis(phantom, q))
            drawn.middle = std::max(drawn.middle, share(quarters[q], kCystMiddlePercent));
    drawn.middlePixels = static_cast<int>(middle.size());
    drawn.specklePixels = static_cast<int>(ring.size());
    // A middle too small for its quarters to tell is held whole.
    if (drawn.middle < 0)
        drawn.middle = share(middle, kCystMiddlePercent);
    drawn.speckle = share(ring, 50);
    return drawn;
}

Check checkCysts(int display, const simulators::PciSimulatedPhantom& phantom)
{
    const ImagedField field = ImagedField::current();
    const std::vector<CystForecast> forecasts = forecastCysts(phantom, field, BeamWidth::current());
    const GreyImage image = bGreys(display);
    const DarkSpot spot = darkestSpot(display, image, phantom);
    const bool hole = spot.found;
    const std::string spotSaid =
        hole ? format("the darkest spot where the board puts no cyst, at %.1f, %.1f, %.1f dB under the speckle "
                      "about it, where the board's scatterers leave it %.1f dB under it (at most %.0f, and %.0f past "
                      "that)\n",
                      spot.x / 1000, spot.z / 1000, spot.darker, spot.forecast, kPlainSpotDarkerDb,
                      kSpotOverForecastDb)
             : format("no spot where the board puts no cyst drawn %.0f dB under the speckle about it and %.0f past "
                      "the darkness the board's scatterers leave it\n",
                      kPlainSpotDarkerDb, kSpotOverForecastDb);
    const std::string holeSaid =
        hole ? format("; a cyst's middle drawn at %.1f, %.1f where the board puts none (%.1f dB under the speckle "
                      "about it, its scatterers there %.1f)",
                      spot.x / 1000, spot.z / 1000, spot.darker, spot.forecast)
             : std::string();
    if (forecasts.empty()) {
        if (hole)
            return {false, "cysts: the board puts none in the picture" + holeSaid, true, spotSaid};
        return notChecked("cysts", format("none of the board's %zu cysts lies in the %.0f mm picture",
                                          phantom.cysts().size(), field.depth / 1000));
    }
    std::string workings = format("cysts, each where the board puts it (x, z, radius mm), its middle (half a "
                                  "beam's width inside its wall) and the speckle about it, the grey its middle's "
                                  "brightest quarter passes against the speckle's median; each at least %.0f dB "
                                  "under it:\n",
                                  kCystDarkerDb);
    int read = 0, dark = 0, unread = 0, atEdges = 0;
    bool lost = false; // a middle drawn on no pixel
    const CystForecast* worst = nullptr;
    CystDrawn worstDrawn;
    std::string firstUnread;
    for (const CystForecast& forecast : forecasts) {
        const auto& cyst = forecast.cyst;
        workings += format("  cyst at %.1f, %.1f, radius %.2f mm, the beam %.2f mm wide (%.2f drawn), its middle "
                           "forecast %.1f dB under the speckle about it: ",
                           cyst.x / 1000, cyst.z / 1000, cyst.radius / 1000, forecast.beamWidth / 1000,
                           forecast.drawnWidth / 1000, forecast.forecastDarker);
        CystDrawn drawn;
        std::string why = forecast.unread;
        if (why.empty()) {
            drawn = drawnCyst(display, image, phantom, forecast);
            // A middle the board leaves room for that the picture draws
            // on no pixel: the picture is drawn elsewhere (collapsed).
            int mx = 0, my = 0;
            lumboGetMicronsPerPixel(display, &mx, &my);
            const double room = mx > 0 && my > 0 ? forecast.middleArea(phantom) / (double(mx) * my) : 0;
            if (drawn.middlePixels < kMiddleLeast && room >= 2 * kMiddleLeast) {
                ++read;
                workings += format("its middle, %.0f pixels' worth of the board, drawn on %d pixels\n", room,
                                   drawn.middlePixels);
                if (!worst || !lost) {
                    worst = &forecast;
                    worstDrawn = drawn;
                }
                lost = true;
                continue;
            }
            if (drawn.middlePixels < kMiddleLeast)
                why = format("its middle holds %d pixels clear of the board's other targets, under %d",
                             drawn.middlePixels, kMiddleLeast);
            else if (drawn.specklePixels < kSpeckleLeast)
                why = format("the speckle about it holds %d pixels clear of the board's other targets, under %d",
                             drawn.specklePixels, kSpeckleLeast);
        }
        if (!why.empty()) {
            ++(forecast.cutByEdge ? atEdges : unread);
            if (firstUnread.empty())
                firstUnread = format("at %.1f, %.1f mm ", cyst.x / 1000, cyst.z / 1000) + why;
            workings += "not checked: " + why + "\n";
            continue;
        }
        ++read;
        const bool isDark = drawn.darker() >= kCystDarkerDb;
        dark += isDark;
        workings += format("middle %d grey (%d pixels), speckle %d grey (%d pixels): %.1f dB under it%s\n",
                           drawn.middle, drawn.middlePixels, drawn.speckle, drawn.specklePixels, drawn.darker(),
                           isDark ? "" : ", too bright for an empty cyst");
        if (!lost && (!worst || drawn.darker() < worstDrawn.darker())) {
            worst = &forecast;
            worstDrawn = drawn;
        }
    }
    workings += spotSaid;
    if (!worst && !hole)
        return {true, "cysts: not checked: " + firstUnread, false, workings};
    if (!worst)
        return {false, format("cysts: none checked (%s)", firstUnread.c_str()) + holeSaid, true, workings};
    const bool passed = dark == read && !hole;
    // A right picture's line stays short (the B line holds the points'
    // too): how many were read dark and how many not checked; what differs
    // said in full where one fails, the darkness of each in the workings.
    std::string text = format("cysts: %d of %d dark", dark, read);
    if (atEdges)
        text += format(", %d at the edges", atEdges);
    if (unread)
        text += format(", %d not checked", unread);
    if (lost)
        text += format("; at %.1f, %.1f the picture draws no pixel of its middle", worst->cyst.x / 1000,
                       worst->cyst.z / 1000);
    else if (dark < read)
        text += format("; at %.1f, %.1f its middle %.1f dB under the speckle about it, at least %.0f",
                       worst->cyst.x / 1000, worst->cyst.z / 1000, worstDrawn.darker(), kCystDarkerDb);
    if (!lost && dark < read && worstDrawn.speckle * worstDrawn.dbPerGrey < kCystDarkerDb)
        text += ", the speckle about it drawn black";
    text += holeSaid;
    const SoundScale sound = SoundScale::of(phantom);
    if (!passed && sound.differs())
        text += "; " + sound.drawn() + format(" (board %.0f m/s)", sound.board);
    return {passed, text, true, workings};
}

} // namespace lumbo_image
