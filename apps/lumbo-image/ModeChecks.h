// What each imaging mode must show of the phantom the board images, checked
// on the images the SDK's displays give: lumbo-image prints these after
// saving, and the end-to-end tests hold the SDK to them. A check whose
// target the picture does not hold says so and is not counted as failed.
#pragma once

#include "DisplayGeometry.h"
#include "ImageGrab.h"
#include "MLines.h"
#include "Modes.h"
#include "MotionFit.h"
#include "PhantomMotion.h"
#include "PhantomPoint.h"
#include "PhantomTargets.h"
#include "PointSpots.h"
#include "TimeStrip.h"
#include "lumbo/lumbo.h"
#include "simulators/PciSimulatedPhantom.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <cstdarg>
#include <string>
#include <vector>

namespace lumbo_image {

struct Check {
    bool passed = false;
    std::string text;
    // False for a check whose target the picture does not hold: it passes.
    bool applied = true;
};

__attribute__((format(printf, 1, 2))) inline std::string format(const char* pattern, ...)
{
    char text[320];
    va_list values;
    va_start(values, pattern);
    std::vsnprintf(text, sizeof text, pattern, values);
    va_end(values);
    return text;
}

inline Check notChecked(const std::string& what, const std::string& why)
{
    return {true, what + ": not checked: " + why, false};
}

// How far from where the board puts it the B image may show a point target, µm.
constexpr double kPointTolerance = 500.0;

// B: every point target of the board that the picture holds, where the
// board puts it: the brightest pixel near each, searched within 3 mm or
// half the way to the next point.
inline Check checkPoints(int display, const simulators::PciSimulatedPhantom& phantom)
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

// M: the moving wall's period, swing and depth along the newest five
// seconds of M lines, against the wall as the board moves it, seen along
// the M line.
inline Check checkWall(const std::vector<double>& lines, int gaps, const PhantomWall& wall,
                       const WallOnLine& onLine)
{
    const int linePeriod = lumboGetParam("M LRP"); // µs
    if (linePeriod <= 0 || lines.empty())
        return {false, "wall: no M lines"};
    if (gaps)
        return {false, format("wall: %d gaps between the M lines", gaps)};
    const double linesPerSecond = 1e6 / linePeriod;
    const std::size_t used = std::min(lines.size(), static_cast<std::size_t>(5 * linesPerSecond));
    const std::vector<double> depth(lines.end() - static_cast<std::ptrdiff_t>(used), lines.end());
    const double shortest = std::max(4.0, 0.25 * linesPerSecond * wall.periodSeconds);
    const SineFit fit = fitSine(depth, shortest, std::min(3.0 * linesPerSecond * wall.periodSeconds,
                                                          0.9 * static_cast<double>(depth.size())));
    if (!fit.valid)
        return {false, "wall: no motion found"};
    const double period = fit.period / linesPerSecond;
    const double periodError = std::abs(period - wall.periodSeconds) / wall.periodSeconds;
    const double swingError = std::abs(fit.amplitude - onLine.swing);
    const double depthError = std::abs(fit.mean - onLine.depth);
    return {periodError <= 0.02 && swingError <= 200.0 && depthError <= 500.0,
            format("wall: period %.3f s (board %.3f, %.1f %%), displacement %.2f mm (board %.2f), at %.1f mm "
                   "(board %.1f) on M line %.0f",
                   period, wall.periodSeconds, periodError * 100, fit.amplitude / 1000, onLine.swing / 1000,
                   fit.mean / 1000, onLine.depth / 1000, onLine.line)};
}

// The wall the M line was aimed at, checked on the lines followed.
inline Check checkWallOf(const simulators::PciSimulatedPhantom& phantom, const WallTrace* trace)
{
    const ImagedField field = ImagedField::current();
    const Aim<PhantomWall> wall = movingWall(phantom, field);
    if (!wall.target)
        return notChecked("wall", wall.missing);
    const WallOnLine onLine = wallOnLine(*wall.target, field.probe);
    if (onLine.depth + onLine.swing > field.depth - 1000)
        return notChecked("wall", format("the moving wall at %.1f to %.1f mm lies below the %.0f mm imaged",
                                         (onLine.depth - onLine.swing) / 1000, (onLine.depth + onLine.swing) / 1000,
                                         field.depth / 1000));
    if (!trace)
        return {false, "wall: the M lines were not followed"};
    return checkWall(trace->depths(), trace->gaps(), *wall.target, onLine);
}

// The speed a colour velocity level stands for, µm/s, positive towards the
// array: the levels span ± the Nyquist speed of the colour pulse rate
// around 127.
inline double colourSpeed(double level)
{
    const double c = lumboGetParam("soundvelocity") * 1e6; // µm/s
    const double frequency = lumboGetParam("Color Tx Freq");
    const double prp = lumboGetParam("Color PRP") * 1e-6; // s
    if (frequency <= 0 || prp <= 0)
        return 0;
    return (level - 127) / 127.0 * c / (4 * frequency * prp);
}

// The mean of colour velocity levels, as a level. A level is the phase the
// echoes shift by from pulse to pulse: past the Nyquist speed it wraps to the
// far end of the other way, and a flow a little below it shows a few of its
// pixels there. Their mean is taken as of angles, so that those few count
// as fast rather than pull it towards none.
class ColourMean {
public:
    void add(int level)
    {
        const double phase = (level - 127) / 127.0 * std::numbers::pi;
        m_cos += std::cos(phase);
        m_sin += std::sin(phase);
    }
    double level() const { return 127 + std::atan2(m_sin, m_cos) / std::numbers::pi * 127.0; }

private:
    double m_cos = 0, m_sin = 0;
};

// The colour box as lines and depths along them: the ranges its corners span.
struct BeamBox {
    double firstLine = 1e9, lastLine = -1e9, nearest = 1e12, farthest = -1e12;
    bool holds(const BeamPlace& at) const
    {
        return at.line >= firstLine && at.line <= lastLine && at.along >= nearest && at.along <= farthest;
    }
};

inline BeamBox beamBox(int display, const PixelMap& map, const ProbeGeometry& probe)
{
    BeamBox box;
    int x[4] = {}, y[4] = {};
    if (!lumboGetColorBox(display, x, y))
        return box;
    for (int corner = 0; corner < 4; ++corner) {
        const BeamPlace at = probe.place(map.lateral(x[corner]), map.depth(y[corner]));
        box.firstLine = std::min(box.firstLine, at.line);
        box.lastLine = std::max(box.lastLine, at.line);
        box.nearest = std::min(box.nearest, at.along);
        box.farthest = std::max(box.farthest, at.along);
    }
    return box;
}

// Colour Doppler: how much of the vessel in the colour box shows flow,
// which way, and how fast about its middle against the board's own flow
// there, seen along the colour lines.
inline Check checkFlow(int display, const simulators::PciSimulatedPhantom& phantom)
{
    const RgbImage merged = grabRgb(display, Picture::ColourOverB);
    std::vector<unsigned char> velocity(merged.pixels.size());
    unsigned char* buffer = velocity.data();
    const PixelMap map = pixelMap(display);
    const ProbeGeometry probe = ProbeGeometry::current();
    if (merged.empty() || !map.valid || !probe.valid() || !lumboGetColorData(display, &buffer, 1, 0, 1))
        return {false, "flow: no colour image"};
    const PixelBox pixels = colourBox(display);
    const BeamBox box = beamBox(display, map, probe);
    // The vessel with most of itself in the box.
    const auto& vessels = phantom.motion().vessels();
    std::vector<int> held(vessels.size(), 0);
    const auto eachInBox = [&](auto&& visit) {
        for (int y = std::max(pixels.top, 0); y <= std::min(pixels.bottom, merged.height - 1); ++y)
            for (int x = std::max(pixels.left, 0); x <= std::min(pixels.right, merged.width - 1); ++x) {
                const double lateral = map.lateral(x), depth = map.depth(y);
                const BeamPlace at = probe.place(lateral, depth);
                if (box.holds(at))
                    visit(x, y, lateral, depth, at);
            }
    };
    eachInBox([&](int, int, double lateral, double depth, const BeamPlace&) {
        for (std::size_t v = 0; v < vessels.size(); ++v)
            if (PhantomVessel(vessels[v]).contains(lateral, depth)) {
                ++held[v];
                break;
            }
    });
    const auto most = std::max_element(held.begin(), held.end());
    if (most == held.end() || *most == 0)
        return notChecked("flow", "no vessel of the board lies in the colour box");
    const PhantomVessel vessel(vessels[static_cast<std::size_t>(most - held.begin())]);
    if (vessel.pulses)
        return notChecked("flow", "the vessel's flow pulses: no one speed to hold it to");
    // About the vessel's middle, or the point of its axis nearest the box's
    // middle when that lies outside the box: the blood's own mean speed there.
    constexpr double kCentre = 1000;
    double cx = vessel.centreX(), cz = vessel.centreZ();
    if (!box.holds(probe.place(cx, cz))) {
        const double bx = map.lateral((pixels.left + pixels.right) / 2);
        const double bz = map.depth((pixels.top + pixels.bottom) / 2);
        const double dx = (vessel.x2 - vessel.x1) / vessel.length(), dz = (vessel.z2 - vessel.z1) / vessel.length();
        const double t = std::clamp((bx - vessel.x1) * dx + (bz - vessel.z1) * dz, 0.0, vessel.length());
        cx = vessel.x1 + t * dx;
        cz = vessel.z1 + t * dz;
    }
    int inside = 0, coloured = 0, centre = 0, colouredOutside = 0, outside = 0;
    double truth = 0;
    ColourMean levels;
    eachInBox([&](int x, int y, double lateral, double depth, const BeamPlace& at) {
        const bool shown = !isGrey(merged.at(x, y));
        if (!vessel.contains(lateral, depth)) {
            ++outside;
            colouredOutside += shown;
            return;
        }
        ++inside;
        coloured += shown;
        if (std::hypot(lateral - cx, depth - cz) > kCentre)
            return;
        truth += vessel.speedTowardsArray(lateral, depth, at.dirX, at.dirZ);
        levels.add(velocity[static_cast<std::size_t>(y) * merged.width + x]);
        ++centre;
    });
    if (!centre)
        return notChecked("flow", "too little of the vessel lies in the colour box");
    const double estimated = colourSpeed(levels.level());
    truth /= centre;
    if (std::abs(truth) < 0.05 * vessel.peak)
        return notChecked("flow", format("the colour lines meet the vessel at %.0f°: it shows no flow along them",
                                         std::acos(std::min(1.0, std::abs(truth) / vessel.peak)) * 180 /
                                             std::numbers::pi));
    const double share = static_cast<double>(coloured) / inside;
    const bool towards = estimated > 0;
    const double error = std::abs(estimated - truth) / std::abs(truth);
    return {share >= 0.5 && towards == (truth > 0) && error <= 0.15,
            format("flow: %.0f %% of the vessel coloured (%.0f %% of the tissue around), %s the array, %.3f m/s "
                   "at %.1f, %.1f mm (board %.3f, %.0f %% off)",
                   share * 100, outside ? 100.0 * colouredOutside / outside : 0.0, towards ? "towards" : "away from",
                   estimated / 1e6, cx / 1000, cz / 1000, truth / 1e6, error * 100)};
}

// The grey levels of a picture there, on the display's pixel map: their
// mean and their deviation over the mean (the speckle contrast, -1 with
// too few pixels to tell).
struct SpeckleLevel {
    double mean = 0;
    double contrast = -1;
};

inline SpeckleLevel speckleLevel(const GreyImage& image, const PixelMap& map, const PlainRegion& region)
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

// The speckle contrast of the display's image there; -1 without an image.
inline double speckleContrast(int display, const PlainRegion& region)
{
    const PixelMap map = pixelMap(display);
    if (!map.valid)
        return -1;
    return speckleLevel(greyOf(grabRgb(display)), map, region).contrast;
}

// Compound B: angles averaged, the speckle evens out below that of B.
inline Check checkSpeckle(int display, double bContrast, const simulators::PciSimulatedPhantom& phantom)
{
    const Aim<PlainRegion> region = plainRegion(phantom, ImagedField::current());
    if (!region.target)
        return notChecked("speckle", region.missing);
    const double contrast = speckleContrast(display, *region.target);
    if (contrast < 0 || bContrast < 0)
        return {false, "speckle: no plain region to measure"};
    return {contrast < bContrast,
            format("speckle contrast %.2f of a plain region at %.0f to %.0f, %.0f to %.0f mm (B %.2f)", contrast,
                   region.target->x1 / 1000, region.target->x2 / 1000, region.target->z1 / 1000,
                   region.target->z2 / 1000, bContrast)};
}

// Where the Doppler gate lies: its line, its middle along it, and there the
// phantom position and the line's direction.
struct GatePlace {
    double line = 0, start = 0, size = 0;
    double x = 0, z = 0;
    BeamPlace beam;
};

inline GatePlace dopplerGate(const ProbeGeometry& probe)
{
    GatePlace gate;
    gate.line = lumboGetParam("M Horizontal Line Pos");
    gate.start = lumboGetParam("M SV Start");
    gate.size = lumboGetParam("M SV Size");
    probe.position(gate.line, gate.start + gate.size / 2, gate.x, gate.z);
    gate.beam = probe.place(gate.x, gate.z);
    return gate;
}

// Compound B: every angle drawn where its echoes came from, so that each
// of the board's point targets in the picture lies where B draws it (within
// 0.3 mm) and none comes out more than 3 dB fainter than in B: an angle
// drawn along other lines than it was fired on splits and dims the points.
inline Check checkPointsAgainstB(int display, const std::vector<DrawnPoint>& bPoints,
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

// Pulsed-wave Doppler: the Doppler frequency of the spectrum's peak over a
// whole sweep, as a speed along the vessel the gate lies in (the line meets
// it at the angle the two make), against the fastest blood within the gate.
// The strip's rows span the FFT's bins from the top, with no shift at the
// middle row; flow towards the array shows above it.
inline Check checkSpectrum(int display, const simulators::PciSimulatedPhantom& phantom)
{
    constexpr int kBins = 128;
    const ImagedField field = ImagedField::current();
    const GatePlace gate = dopplerGate(field.probe);
    if (!field.holds(gate.x, gate.z))
        return notChecked("spectrum", format("the gate at %.1f, %.1f mm lies outside the picture", gate.x / 1000,
                                             gate.z / 1000));
    const simulators::PciSimulatedMotion::Vessel* found = nullptr;
    for (const auto& v : phantom.motion().vessels())
        if (!found && PhantomVessel(v).contains(gate.x, gate.z))
            found = &v;
    if (!found)
        return notChecked("spectrum", format("the gate at %.1f, %.1f mm lies in no vessel of the board",
                                             gate.x / 1000, gate.z / 1000));
    const PhantomVessel vessel(*found);
    if (vessel.pulses)
        return notChecked("spectrum", "the vessel's flow pulses: no one speed to hold it to");
    const double cosine = vessel.cosineTowardsArray(gate.beam.dirX, gate.beam.dirZ);
    const double angle = std::acos(std::min(1.0, std::abs(cosine))) * 180 / std::numbers::pi;
    if (std::abs(cosine) < 0.2)
        return notChecked("spectrum", format("the gate's line meets the vessel at %.0f°", angle));
    // The fastest blood within the gate.
    double fastest = 0;
    for (int step = 0; step <= 20; ++step) {
        double x = 0, z = 0;
        field.probe.position(gate.line, gate.start + gate.size * step / 20, x, z);
        if (vessel.contains(x, z))
            fastest = std::max(fastest, vessel.peak * (1 - std::pow(vessel.offAxis(x, z) / vessel.radius, 2)));
    }
    const Strip strip = grabStrip(display);
    const RgbImage& image = strip.image;
    const double c = lumboGetParam("soundvelocity") * 1e6; // µm/s
    const double frequency = lumboGetParam("PW Tx Freq");
    const double prp = lumboGetParam("PW PRP") * 1e-6; // s
    if (image.empty() || frequency <= 0 || prp <= 0)
        return {false, "spectrum: no spectrum"};
    const double expectedShift = 2 * frequency * fastest * std::abs(cosine) / c;
    if (expectedShift >= 0.5 / prp)
        return notChecked("spectrum", format("the board's %.3f m/s shifts by %.0f Hz, beyond the %.0f Hz the pulse "
                                             "rate shows",
                                             fastest / 1e6, expectedShift, 0.5 / prp));
    std::vector<double> power(static_cast<std::size_t>(image.height), 0.0);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            power[static_cast<std::size_t>(y)] += image.level(x, y);
    // The rows right at no shift hold what the wall filter leaves of still tissue.
    const int middle = image.height / 2;
    int peak = -1;
    for (int y = 0; y < image.height; ++y)
        if (std::abs(y - middle) > image.height / 32 &&
            (peak < 0 || power[static_cast<std::size_t>(y)] > power[static_cast<std::size_t>(peak)]))
            peak = y;
    if (peak < 0 || power[static_cast<std::size_t>(peak)] <= 0)
        return {false, "spectrum: black"};
    // The spectral peak: the centre of the rows about the strongest that
    // hold at least half its power, steadier than the strongest row alone.
    const double half = power[static_cast<std::size_t>(peak)] / 2;
    double weight = 0, centre = 0;
    for (const int step : {-1, 1})
        for (int y = step < 0 ? peak : peak + 1;
             y >= 0 && y < image.height && power[static_cast<std::size_t>(y)] >= half; y += step) {
            weight += power[static_cast<std::size_t>(y)];
            centre += power[static_cast<std::size_t>(y)] * y;
        }
    const double row = centre / weight;
    const double shift = (middle - row) * static_cast<double>(kBins) / image.height / kBins / prp; // Hz
    const double speed = std::abs(shift) * c / (2 * frequency * std::abs(cosine));
    const double error = std::abs(speed - fastest) / fastest;
    return {error <= 0.10 && (shift > 0) == (cosine > 0),
            format("spectrum: peak at %.0f Hz %s the array, %.3f m/s along the vessel at %.0f° (board's "
                   "fastest in the gate at %.1f, %.1f mm %.3f, %.0f %% off)",
                   std::abs(shift), shift > 0 ? "towards" : "away from", speed / 1e6, angle, gate.x / 1000,
                   gate.z / 1000, fastest / 1e6, error * 100)};
}

// What the checks read beside the displays' images: the phantom the board
// images, the speckle contrast of the B image, which compound B must beat,
// the board's points as B draws them, which compound B must draw alike,
// and the M lines.
struct CheckInputs {
    const simulators::PciSimulatedPhantom* phantom = nullptr;
    double bContrast = -1;
    const WallTrace* wall = nullptr;
    std::vector<DrawnPoint> bPoints;
};

// The checks of a mode, on its displays' current images.
inline std::vector<Check> checkMode(const ImagingMode& mode, const CheckInputs& inputs)
{
    if (!inputs.phantom)
        return {notChecked(mode.name, "the imaged board's phantom is not known")};
    const simulators::PciSimulatedPhantom& phantom = *inputs.phantom;
    switch (mode.number) {
    case 0:
        return {checkPoints(0, phantom)};
    case 1:
        return {checkWallOf(phantom, inputs.wall)};
    case 2:
        return {checkFlow(0, phantom)};
    case 3:
        return {checkSpectrum(1, phantom)};
    case 8:
        return {checkSpeckle(0, inputs.bContrast, phantom), checkPointsAgainstB(0, inputs.bPoints, phantom)};
    default:
        return {};
    }
}

} // namespace lumbo_image
