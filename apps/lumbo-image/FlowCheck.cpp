#include "FlowCheck.h"

#include "DopplerLimits.h"
#include "ImageGrab.h"
#include "PhantomMotion.h"
#include "PhantomTargets.h"
#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "lumbo/lumbo.h"
#include "sysutil/kvzPath.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <string>
#include <vector>

namespace lumbo_image {

namespace {

// Where blood comes into the vessel or into the picture, or the box's edge
// cuts the vessel, the colour is not yet that of the flow along it: the
// flow is measured this far (µm) from the vessel's ends and from the
// picture's and the box's edges.
constexpr double kFlowClear = 3000;
// The flow is measured over the vessel's core, within this share of its
// radius from its axis, all along the stretch of it that lies clear of its
// ends and edges: a colour pixel holds one noisy estimate of the flow, and
// the pixels about one point hold few of them, too few to read oblique flow
// by; nearer the wall the flow is slower than the wall filter passes.
constexpr double kCoreShare = 0.5;
// How much of a still vessel may show colour, as noise colours the tissue.
constexpr double kStillShare = 0.10;

// The stretch of the vessel's axis where its flow is measured: the points
// kFlowClear clear of its ends and of the picture's and the box's edges
// that run on unbroken from the one nearest its middle, named by that one;
// `along` from (x1, z1), `from` to `to` the stretch.
struct FlowPoint {
    double x = 0, z = 0, along = 0;
    double from = 0, to = 0;
    bool found = false;

    // Whether (x, z) of the vessel lies in its core along the stretch.
    bool inCore(const PhantomVessel& vessel, double x, double z) const
    {
        const double length = vessel.length();
        const double t = ((x - vessel.x1) * (vessel.x2 - vessel.x1) + (z - vessel.z1) * (vessel.z2 - vessel.z1)) / length;
        return t >= from && t <= to && vessel.offAxis(x, z) <= kCoreShare * vessel.radius;
    }
};

FlowPoint flowPoint(const PhantomVessel& vessel, const ImagedField& field, const BeamBox& box,
                    const ProbeGeometry& probe)
{
    constexpr double kStep = 250;
    FlowPoint best;
    const double length = vessel.length();
    if (!(length > 0))
        return best;
    const double dx = (vessel.x2 - vessel.x1) / length, dz = (vessel.z2 - vessel.z1) / length;
    const auto clear = [&](double t) {
        const double x = vessel.x1 + t * dx, z = vessel.z1 + t * dz;
        return t >= kFlowClear && t <= length - kFlowClear && field.holds(x, z, kFlowClear) &&
               box.holds(probe.place(x, z), kFlowClear, probe);
    };
    for (double t = kFlowClear; t <= length - kFlowClear; t += kStep) {
        if (!clear(t))
            continue;
        if (!best.found || std::abs(t - length / 2) < std::abs(best.along - length / 2))
            best = {vessel.x1 + t * dx, vessel.z1 + t * dz, t, t, t, true};
    }
    if (!best.found)
        return best;
    while (clear(best.from - kStep))
        best.from -= kStep;
    while (clear(best.to + kStep))
        best.to += kStep;
    return best;
}

// What the pixels of the colour box show of the vessel.
struct FlowTally {
    int inside = 0, coloured = 0;          // the vessel's pixels, and those coloured
    int passed = 0, colouredPassed = 0;    // those whose flow the wall filter passes
    int outside = 0, colouredOutside = 0;  // the tissue's
    int core = 0, colouredCore = 0;        // the vessel's core along the stretch
    double truth = 0;                      // the board's speed along the lines there, summed
    double fastest = 0;                    // and the fastest, unsigned
    ColourMean levels;                     // the velocity levels of the coloured ones
    // The core where its flow shifts the echoes far enough past the wall
    // filter's cut-off for the colour's speed to be held to the board's.
    int held = 0, colouredHeld = 0;
    double heldTruth = 0;
    ColourMean heldLevels;
};

// The cut-off (Hz) of the wall filter the colour processing runs with: the
// configuration's setting for the B display, which draws the colour; 0
// where it gives none (no filter).
double colourWallCutoff()
{
    kvzXMLFile file;
    if (!file.open(kvzPath::getPath(kvzPath::Settings, L"displays.xml"), true))
        return 0;
    for (kvzXMLNode display = file.getRootElement().getFirstChild(); display.isValid();
         display = display.getNextElement()) {
        if (display.getAttribute(L"type", L"") != L"B")
            continue;
        std::vector<kvzXMLNode> variables;
        display.getChildrenByName(variables, L"variable", true);
        for (const kvzXMLNode& variable : variables)
            if (variable.getAttribute(L"id", L"") == L"Color WF Freq")
                return std::max(variable.getAttributeInt(L"value", 0), 0);
    }
    return 0;
}

} // namespace

double colourSpeed(double level)
{
    return (level - 127) / 127.0 * nyquistSpeed(lumboGetParam("Color Tx Freq"), lumboGetParam("Color PRP"));
}

BeamBox beamBox(int display, const PixelMap& map, const ProbeGeometry& probe)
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

bool BeamBox::holds(const BeamPlace& at, double margin, const ProbeGeometry& probe) const
{
    const double lines = margin / probe.lineSpacing(std::max(at.along, 0.0));
    return at.line >= firstLine + lines && at.line <= lastLine - lines && at.along >= nearest + margin &&
           at.along <= farthest - margin;
}

Check checkFlow(int display, const simulators::PciSimulatedPhantom& phantom)
{
    const RgbImage merged = grabRgb(display, Picture::ColourOverB);
    std::vector<unsigned char> velocity(merged.pixels.size());
    unsigned char* buffer = velocity.data();
    const PixelMap map = pixelMap(display);
    const ImagedField field = ImagedField::current();
    const ProbeGeometry& probe = field.probe;
    if (merged.empty() || !map.valid || !field.valid() || !lumboGetColorData(display, &buffer, 1, 0, 1))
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
    if (most == held.end() || *most == 0) {
        // Why the box was not put on a vessel, where none lies in the picture.
        const Aim<PhantomVessel> shown = vesselInPicture(phantom, field);
        return notChecked("flow", format("no vessel of the board lies in the colour box%s%s",
                                         shown.target ? "" : ": ", shown.target ? "" : shown.missing.c_str()));
    }
    const PhantomVessel vessel(vessels[static_cast<std::size_t>(most - held.begin())]);
    if (vessel.pulses)
        return notChecked("flow", "the vessel's flow pulses: no one speed to hold it to");
    // Blood takes its scatterers from the speckle's density and amplitude.
    if (phantom.speckleDensity() <= 0 || phantom.motion().bloodCount() == 0)
        return notChecked("flow", "the board's phantom has no speckle: its vessel holds no blood to colour");
    const FlowPoint point = flowPoint(vessel, field, box, probe);
    if (!point.found)
        return notChecked("flow", format("no stretch of the vessel in the colour box lies %.0f mm clear of its "
                                         "ends and of the picture's and the box's edges",
                                         kFlowClear / 1000));
    const BeamPlace line = probe.place(point.x, point.z);
    const double cosine = vessel.cosineTowardsArray(line.dirX, line.dirZ);
    // A still vessel shows no flow whichever way the lines meet it.
    if (vessel.peak > 0 && std::abs(cosine) < kLeastCosine)
        return notChecked("flow", format("the colour lines meet the vessel at %.0f°", degreesOf(cosine)));
    const double frequency = lumboGetParam("Color Tx Freq");
    const double cutoff = colourWallCutoff();
    const double hzPerSpeed = dopplerShift(1.0, frequency); // once, not per pixel
    FlowTally tally;
    eachInBox([&](int x, int y, double lateral, double depth, const BeamPlace& at) {
        const bool shown = !isGrey(merged.at(x, y));
        if (!vessel.contains(lateral, depth)) {
            ++tally.outside;
            tally.colouredOutside += shown;
            return;
        }
        ++tally.inside;
        tally.coloured += shown;
        const double speed = vessel.speedTowardsArray(lateral, depth, at.dirX, at.dirZ);
        if (std::abs(speed) * hzPerSpeed >= cutoff) {
            ++tally.passed;
            tally.colouredPassed += shown;
        }
        if (!point.inCore(vessel, lateral, depth))
            return;
        ++tally.core;
        tally.truth += speed;
        tally.fastest = std::max(tally.fastest, std::abs(speed));
        const int level = velocity[static_cast<std::size_t>(y) * merged.width + x];
        if (shown) {
            ++tally.colouredCore;
            tally.levels.add(level);
        }
        if (std::abs(speed) * hzPerSpeed < kWallFilterReach * cutoff)
            return;
        ++tally.held;
        tally.heldTruth += speed;
        if (shown) {
            ++tally.colouredHeld;
            tally.heldLevels.add(level);
        }
    });
    const double share = tally.inside ? static_cast<double>(tally.coloured) / tally.inside : 0.0;
    // The tissue about the vessel, when the box holds any.
    const std::string around =
        tally.outside ? format(" (%.0f %% of tissue)", 100.0 * tally.colouredOutside / tally.outside) : "";
    if (vessel.peak <= 0)
        return {share <= kStillShare,
                format("flow: the board's vessel is still, %.0f %% of it coloured%s, at most %.0f %%", share * 100,
                       around.c_str(), kStillShare * 100)};
    const double truth = tally.core ? tally.truth / tally.core : 0.0;
    if (!tally.core || truth == 0)
        return notChecked("flow", "too little of the vessel lies in the colour box");
    const double nyquist = nyquistSpeed(frequency, lumboGetParam("Color PRP"));
    if (nyquist <= 0)
        return {false, "flow: no colour pulse rate"};
    // Past the Nyquist speed the level wraps round once to the other way;
    // past twice it no one wrap tells how often it went round.
    if (tally.fastest >= 2 * nyquist)
        return notChecked("flow", format("the board's %.3f m/s along the colour lines lies beyond twice the "
                                         "%.3f m/s the pulse rate shows",
                                         tally.fastest / 1e6, nyquist / 1e6));
    // Flow slower than the wall filter passes may show or not; a little
    // faster, it shows with its slower part taken away, too fast.
    const double shift = dopplerShift(std::abs(truth), frequency);
    if (shift < cutoff)
        return notChecked("flow", format("the board's %.3f m/s along the colour lines at %.1f, %.1f mm shifts the "
                                         "echoes by %.0f Hz, below the wall filter's %.0f Hz",
                                         std::abs(truth) / 1e6, point.x / 1000, point.z / 1000, shift, cutoff));
    // On a curved array the lines meet the vessel at angles that change
    // along it: the speed is held where the flow along them is fast enough,
    // the rest of the core only to its colour and direction.
    const bool speedHeld = tally.colouredHeld > 0;
    if (!tally.colouredCore)
        return {false, format("flow: %.0f %% of the vessel coloured%s, none of its core, within %.1f mm of its axis "
                              "about %.1f, %.1f mm",
                              share * 100, around.c_str(), kCoreShare * vessel.radius / 1000, point.x / 1000,
                              point.z / 1000)};
    const bool aliased = tally.fastest > nyquist;
    const auto unwrap = [&](double estimated, double board) {
        if (aliased)
            for (const double unwrapped : {estimated - 2 * nyquist, estimated + 2 * nyquist})
                if (std::abs(unwrapped - board) < std::abs(estimated - board))
                    estimated = unwrapped;
        return estimated;
    };
    const double heldTruth = speedHeld ? tally.heldTruth / tally.held : truth;
    const double estimated = speedHeld ? unwrap(colourSpeed(tally.heldLevels.level()), heldTruth)
                                       : unwrap(colourSpeed(tally.levels.level()), truth);
    const bool towards = estimated > 0;
    const double error = std::abs(estimated - heldTruth) / std::abs(heldTruth);
    const std::string wrapped =
        aliased ? format("; past the %.3f m/s the pulse rate shows along the lines, unwrapped", nyquist / 1e6) : "";
    // Blood near the vessel's wall flows too slowly for the wall filter to
    // pass: the share is of the rest.
    const double flowing = tally.passed ? static_cast<double>(tally.colouredPassed) / tally.passed : 0.0;
    const std::string faster =
        tally.passed < tally.inside
            ? format(", %.0f %% of where it flows faster than the wall filter passes", flowing * 100)
            : std::string();
    const std::string against =
        speedHeld ? format("%.0f %% off", error * 100)
                  : format("its %.0f Hz within %.0f times the wall filter's %.0f Hz, which takes its slower part "
                           "away: the speed is not held to the board's",
                           shift, kWallFilterReach, cutoff);
    return {flowing >= 0.5 && towards == (truth > 0) && (!speedHeld || error <= 0.15),
            format("flow: %.0f %% of the vessel coloured%s%s, %s the array, %.3f m/s at %.1f, %.1f mm (board %.3f, "
                   "%s)%s",
                   share * 100, faster.c_str(), around.c_str(), towards ? "towards" : "away from",
                   estimated / 1e6, point.x / 1000, point.z / 1000, heldTruth / 1e6, against.c_str(),
                   wrapped.c_str())};
}

void ColourMean::add(int level)
{
    const double phase = (level - 127) / 127.0 * std::numbers::pi;
    m_cos += std::cos(phase);
    m_sin += std::sin(phase);
}

} // namespace lumbo_image
