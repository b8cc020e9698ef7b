/*
 * Works out, for each cyst whose centre the picture holds, how dark its middle should look and
 * whether a picture can be judged on it. placed() turns the board and the beam into a middle and a
 * ring, forecastDarkness samples the scatterers' power over both, and forecastCysts then settles
 * whether the cyst is readable or records why not. The membership tests inMiddle, inRing,
 * quarterOf and keepsAxis decide which samples count, and they rely on the geometry placed() has
 * filled in. Positions and lengths are in µm, darkness in dB.
 */
#include "lumbo-image/predictions/CystForecast.h"

#include "lumbo-image/checks/Check.h"
#include "lumbo-image/predictions/ScattererForecast.h"

#include <algorithm>
#include <cmath>

namespace lumbo_image {

namespace {

// How far across the beam a point's arc reaches beyond a beam's width
// (µm): the side lobes' skirt of a point in a cyst lights it some 4 mm
// about it on the convex probe, 60 mm deep.
constexpr double kPointReach = 3000;

// The point's projection on the segment is clamped to its ends, so past an end the distance is to
// that end: from (14, 3) to the segment (0, 0)-(10, 0), t stops at 1 and the result is 5. A
// segment of no length counts as its first end, which avoids dividing by zero.
double segmentDistance(double x, double z, double x1, double z1, double x2, double z2)
{
    const double dx = x2 - x1, dz = z2 - z1, length = dx * dx + dz * dz;
    const double t = length > 0 ? std::clamp(((x - x1) * dx + (z - z1) * dz) / length, 0.0, 1.0) : 0.0;
    return std::hypot(x - x1 - t * dx, z - z1 - t * dz);
}

// Steps (µm) the middle and the ring are sampled at for the forecast, and
// the faintest power it tells (against the speckle's mean): a middle
// without a scatterer near is as dark as the picture draws black.
constexpr double kMiddleStep = 100;
constexpr double kRingStep = 200;
constexpr double kFaintestPower = 1e-4;

// Takes a percentile by rank, rounded down: of 10 values at 75, index 9 * 75 / 100 = 6, the
// seventh smallest. It reorders the caller's values, and they must not be empty, as size() - 1
// would wrap.
double shareOf(std::vector<double>& values, int percent)
{
    const auto at = values.begin() + static_cast<std::ptrdiff_t>((values.size() - 1) * percent / 100);
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

} // namespace

// The forecast's darkness of a cyst's middle: the scatterers' power (dB)
// over the middle by quarters, as its picture is read, the brightest
// quarter's upper quartile against the ring's median.
double forecastDarkness(const simulators::PciSimulatedPhantom& phantom, const ScattererForecast& scatterers,
                        const CystForecast& forecast)
{
    // The floor keeps the logarithm finite where no scatterer lies near: no level falls under -40
    // dB.
    const auto level = [&](double x, double z) {
        const double power = forecast.profile.valid() ? scatterers.specklePower(x, z, forecast.profile)
                                                      : scatterers.specklePower(x, z, forecast.drawnWidth);
        return 10 * std::log10(std::max(power, kFaintestPower));
    };
    const auto& cyst = forecast.cyst;
    std::vector<double> quarters[4], ring, middle;
    // The grid covers the square about the middle and inMiddle trims it to the disc and its
    // exclusions. A negative middle runs no step at all, leaving the quarters empty.
    for (double dz = -forecast.middle; dz <= forecast.middle; dz += kMiddleStep)
        for (double dx = -forecast.middle; dx <= forecast.middle; dx += kMiddleStep)
            if (forecast.inMiddle(phantom, cyst.x + dx, cyst.z + dz))
                quarters[forecast.quarterOf(cyst.x + dx, cyst.z + dz)].push_back(level(cyst.x + dx, cyst.z + dz));
    for (double dz = -forecast.ringTo; dz <= forecast.ringTo; dz += kRingStep)
        for (double dx = -forecast.ringTo; dx <= forecast.ringTo; dx += kRingStep)
            if (forecast.inRing(phantom, cyst.x + dx, cyst.z + dz))
                ring.push_back(level(cyst.x + dx, cyst.z + dz));
    double brightest = -1e9;
    for (const auto& quarter : quarters)
        middle.insert(middle.end(), quarter.begin(), quarter.end());
    // A quarter counts with at least 4 samples and an eighth of the whole: of 40 samples it needs
    // 5. The whole middle must therefore be gathered first.
    for (int q = 0; q < 4; ++q)
        if (tellsASide(quarters[q].size(), middle.size(), 4) && forecast.keepsAxis(phantom, q))
            brightest = std::max(brightest, shareOf(quarters[q], kCystMiddlePercent));
    // Must come before shareOf, which needs a value to pick. The 0 returned lies under
    // kCystForecastDb, so forecastCysts gives such a cyst no verdict.
    if (middle.empty() || ring.empty())
        return 0;
    // No quarter told its side, so the whole middle stands in. Levels stop at -40 dB, so a real
    // one can't be mistaken for the starting value.
    if (brightest < -1e8)
        brightest = shareOf(middle, kCystMiddlePercent);
    // Positive where the middle is darker: a ring at -3 dB and a brightest quarter at -18 dB give
    // 15.
    return shareOf(ring, 50) - brightest;
}

// A place exactly at the margin is not clear. The skipped cyst is matched by its centre and radius
// rather than its address, so a copy such as CystForecast::cyst works, and a duplicate cyst on the
// board is skipped with it.
bool clearOfTargets(const simulators::PciSimulatedPhantom& phantom, double x, double z, double margin,
                    const simulators::PciSimulatedPhantom::Cyst* skip, bool points)
{
    for (const auto& p : phantom.points())
        if (points && std::hypot(x - p.x, z - p.z) <= margin)
            return false;
    for (const auto& c : phantom.cysts())
        if (!(skip && c.x == skip->x && c.z == skip->z && c.radius == skip->radius) &&
            std::hypot(x - c.x, z - c.z) <= c.radius + margin)
            return false;
    for (const auto& v : phantom.motion().vessels())
        if (segmentDistance(x, z, v.x1, v.z1, v.x2, v.z2) <= v.radius + margin)
            return false;
    // A wall is a level segment, kept clear of by its displacement as well, whichever sign that
    // has.
    for (const auto& w : phantom.motion().walls())
        if (segmentDistance(x, z, w.x1, w.z, w.x2, w.z) <= std::abs(w.displacement) + margin)
            return false;
    for (const auto& i : phantom.motion().inclusions())
        if (std::hypot(x - i.x, z - i.z) <= i.radius + margin)
            return false;
    return true;
}

// Points are left out of the clearance test because a round margin doesn't fit their echo: they
// are tested below in beam coordinates, narrow along the line and wide across it.
bool CystForecast::inMiddle(const simulators::PciSimulatedPhantom& phantom, double x, double z) const
{
    if (std::hypot(x - cyst.x, z - cyst.z) > middle || !clearOfTargets(phantom, x, z, beamWidth, &cyst, false))
        return false;
    const BeamPlace here = probe.place(x, z);
    return std::none_of(phantom.points().begin(), phantom.points().end(), [&](const auto& p) {
        const BeamPlace at = probe.place(p.x, p.z);
        // Lines are turned into µm at the point's own depth. With a 1000 µm beam, a point bars
        // places up to 4000 µm across but only 400 µm along.
        const double across = std::abs(here.line - at.line) * probe.lineSpacing(at.along);
        return std::abs(here.along - at.along) <= kPointArcHalf && across <= beamWidth + kPointReach;
    });
}

// Unlike the middle, the ring counts points among the targets to avoid. Its own cyst is skipped,
// or the clearance would bar the ring's inner part wherever the beam is narrower than that margin.
bool CystForecast::inRing(const simulators::PciSimulatedPhantom& phantom, double x, double z) const
{
    const double from = std::hypot(x - cyst.x, z - cyst.z);
    return from >= ringFrom && from <= ringTo && clearOfTargets(phantom, x, z, kCystClearOfTargets, &cyst);
}

// The quarters are split along the diagonals: (300, -200) from the centre falls in 0. Ties go to
// the vertical pair, so (100, 100) is 2 and the centre itself 3.
int CystForecast::quarterOf(double x, double z) const
{
    const double dx = x - cyst.x, dz = z - cyst.z;
    return std::abs(dx) > std::abs(dz) ? (dx > 0 ? 0 : 1) : (dz > 0 ? 2 : 3);
}

bool CystForecast::keepsAxis(const simulators::PciSimulatedPhantom& phantom, int quarter) const
{
    if (!byAxis)
        return true;
    const double half = middle / 2;
    const double dx = quarter == 0 ? half : quarter == 1 ? -half : 0;
    const double dz = quarter == 2 ? half : quarter == 3 ? -half : 0;
    return inMiddle(phantom, cyst.x + dx, cyst.z + dz);
}

// Each grid place inside stands for 50 by 50 µm, so 100 of them make 250000 µm², or 0.25 mm².
double CystForecast::middleArea(const simulators::PciSimulatedPhantom& phantom) const
{
    constexpr double kStep = 50; // µm
    int inside = 0;
    for (double dz = -middle; dz <= middle; dz += kStep)
        for (double dx = -middle; dx <= middle; dx += kStep)
            inside += inMiddle(phantom, cyst.x + dx, cyst.z + dz);
    return inside * kStep * kStep;
}

// Goes by the centre alone, the same test forecastCysts uses to pass over a cyst, so both agree on
// whether there is anything to forecast.
bool cystsInPicture(const simulators::PciSimulatedPhantom& phantom, const ImagedField& field)
{
    return std::any_of(phantom.cysts().begin(), phantom.cysts().end(),
                       [&](const auto& cyst) { return field.holds(cyst.x, cyst.z); });
}

namespace {

// Its wall's place, its beam and its middle's and ring's reach, from the
// board alone.
CystForecast placed(const simulators::PciSimulatedPhantom::Cyst& cyst, const ImagedField& field, const BeamWidth& beam)
{
    CystForecast forecast;
    forecast.cyst = cyst;
    forecast.probe = field.probe;
    // By the array's ends the end cuts the apertures of the lines
    // through it, and their beam is as much wider.
    const BeamPlace at = field.probe.place(cyst.x, cyst.z);
    const double fromEnd = (std::min(at.line, field.probe.elements() - 1 - at.line) + 0.5) * field.probe.pitch();
    // A cut share of 0.25 leaves three quarters of the aperture and widens the beam by a third.
    forecast.beamWidth = beam.at(at.along) / (1 - beam.cutShare(at.along, fromEnd));
    // A radius of 1000 µm in a 600 µm beam gives a middle of 700 and a ring from 1600 to 3600. The
    // middle turns negative where the radius is under half the beam's width, and inMiddle then
    // holds nowhere.
    forecast.middle = cyst.radius - kCystMiddleInWidths * forecast.beamWidth;
    forecast.ringFrom = cyst.radius + forecast.beamWidth;
    forecast.ringTo = forecast.ringFrom + std::max(kCystRingLeast, cyst.radius);
    forecast.drawnWidth = std::hypot(forecast.beamWidth, field.probe.lineSpacing(at.along));
    return forecast;
}

// How many elements the receive aperture opens at `depth` µm.
std::size_t receiveElements(const BeamWidth& beam, double depth)
{
    std::vector<double> positions, weights;
    beam.receiveRow(depth, positions, weights);
    return positions.size();
}

} // namespace

CystForecast spotAt(const ImagedField& field, const BeamWidth& beam, double x, double z)
{
    // The radius is built so that placed(), taking half a width off again, leaves the wanted
    // middle: a width of 800 gives radius 800 and middle 400, a width of 300 gives 400 and 250.
    // Near the array's ends placed() widens the beam, and the middle comes out smaller.
    const double width = beam.at(field.probe.place(x, z).along);
    return placed({x, z, std::max(width / 2, kCystMiddleLeast) + kCystMiddleInWidths * width}, field, beam);
}

// Unreadable cysts are returned too, so a caller must check `readable` before judging one.
std::vector<CystForecast> forecastCysts(const simulators::PciSimulatedPhantom& phantom, const ImagedField& field,
                                        const BeamWidth& beam)
{
    std::vector<CystForecast> forecasts;
    const ScattererForecast scatterers(phantom, beam, field.probe);
    for (const auto& cyst : phantom.cysts()) {
        if (!field.holds(cyst.x, cyst.z))
            continue;
        CystForecast forecast = placed(cyst, field, beam);
        // Set before the darkness is forecast, as keepsAxis reads it there; the profile below must
        // be in place by then too.
        forecast.byAxis = true;
        // The board's own cysts are forecast through the beam's whole
        // pattern: below a shallow focus its skirt lights a small cyst's
        // middle from the speckle a few millimetres aside.
        const double along = field.probe.place(cyst.x, cyst.z).along;
        // The last argument carries over the widening placed() found near the array's ends, so the
        // pattern and beamWidth agree.
        forecast.profile = BeamProfile(beam, along, field.probe.lineSpacing(along),
                                       forecast.beamWidth / beam.at(along));
        // Where this is skipped the darkness stays 0, but each case that skips it is caught below
        // before the darkness is looked at, so that 0 is never reported as a forecast.
        if (forecast.middle >= kCystMiddleLeast && phantom.speckleDensity() > 0 && forecast.beamWidth > 0)
            forecast.forecastDarker = forecastDarkness(phantom, scatterers, forecast);
        // The first reason that fits is the one given, so the order matters: later cases rely on
        // there being speckle and a known beam width.
        if (phantom.speckleDensity() <= 0)
            forecast.unread = "the board lays no speckle to tell it from";
        else if (!(forecast.beamWidth > 0))
            forecast.unread = "the beam's width there is not known";
        else if (cyst.radius < forecast.beamWidth)
            forecast.unread = format("its radius %.2f mm is under the beam's width there (%.2f mm)",
                                     cyst.radius / 1000, forecast.beamWidth / 1000);
        else if (const std::size_t open = receiveElements(beam, along - forecast.middle);
                 open < kCystLeastReceiveElements)
            forecast.unread = format("its middle reaches up to %.1f mm down its line, where the receive aperture "
                                     "opens %zu elements, under %zu: a beam of so few throws the echo of the "
                                     "speckle past its wall further in than forecast",
                                     (along - forecast.middle) / 1000, open, kCystLeastReceiveElements);
        else if (forecast.middle < kCystMiddleLeast)
            forecast.unread = format("its radius %.2f mm leaves no middle %.2f mm wide", cyst.radius / 1000,
                                     kCystMiddleLeast / 1000);
        else if (forecast.forecastDarker < kCystForecastDb)
            forecast.unread = format("the board's scatterers about it, through the %.2f mm beam drawn there (%.0f %% "
                                     "of its echo drawn more than that width aside), leave its middle %.1f dB under "
                                     "the speckle about it, under %.0f",
                                     forecast.drawnWidth / 1000,
                                     100 * forecast.profile.shareBeyond(forecast.drawnWidth), forecast.forecastDarker,
                                     kCystForecastDb);
        else if (!field.holds(cyst.x, cyst.z, forecast.middle)) {
            // Reached only when every other test has passed, so the flag marks a cyst that the
            // picture's edge alone keeps from being read.
            forecast.cutByEdge = true;
            forecast.unread = "the picture's edge cuts its middle";
        }
        forecast.readable = forecast.unread.empty();
        forecasts.push_back(forecast);
    }
    return forecasts;
}

} // namespace lumbo_image
