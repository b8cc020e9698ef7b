#include "lumbo-image/checks/VesselFlow.h"

#include "lumbo-image/checks/DopplerLimits.h"
#include "lumbo-image/phantom/PhantomMotion.h"
#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "lumbo/lumbo.h"
#include "sysutil/kvzPath.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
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
// How much of where the flow outruns the wall filter must show colour.
constexpr double kLeastCoverage = 0.5;

Check skipped(const std::string& why)
{
    return {true, "not checked: " + why, false};
}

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
    int inside = 0, coloured = 0;       // the vessel's pixels, and those coloured
    int passed = 0, colouredPassed = 0; // those whose flow the wall filter passes
    int otherWay = 0;                   // and of those coloured, drawn flowing the other way
    int core = 0, colouredCore = 0;     // the vessel's core along the stretch
    double truth = 0;                   // the board's speed along the lines there, summed
    double fastest = 0;                 // and the fastest, unsigned
    ColourMean levels;                  // the velocity levels of the coloured ones
    // The core where its flow shifts the echoes far enough past the wall
    // filter's cut-off for the colour's speed to be held to the board's.
    int held = 0, colouredHeld = 0;
    double heldTruth = 0;
    ColourMean heldLevels;
};

// A pixel of the vessel: the Doppler shift (Hz) of the board's flow there
// at its peak, whether it is coloured, and drawn flowing the other way.
struct VesselPixel {
    double shift;
    bool shown;
    bool otherWay;
};

// The share of its peak a vessel's flow falls to at the slowest of its
// cycle: 1 − pulsatility for a pulsing one, all of it for a steady one.
double slowestShare(const simulators::PciSimulatedMotion::Vessel& board)
{
    return board.period > 0 ? 1 - std::clamp(board.pulsatility, 0.0, 1.0) : 1.0;
}

// The board's flow as the colour lines sample it: a pixel between two
// acquired colour lines shows their estimates interpolated, each line's of
// the flow on it at that depth (blood alone: the still tissue beside a line
// is filtered away). Where the lines lie further apart than the vessel's
// core is wide, as deep on a convex array, the pixels about the axis show
// the slower flow on the lines either side of it.
class ColourLines {
public:
    ColourLines(const ProbeGeometry& probe, int density)
        : m_probe(probe), m_spacing(density > 1 ? (probe.elements() - 1.0) / (density - 1.0) : 0.0)
    {
    }

    // The speed along the lines the pixel at `at` shows of the vessel; its
    // own where no line beside it meets the vessel.
    double speed(const PhantomVessel& vessel, const BeamPlace& at, double own) const
    {
        if (!(m_spacing > 0))
            return own;
        const double u = at.line / m_spacing;
        const double first = std::floor(u);
        const double share = u - first;
        double sum = 0, weights = 0;
        for (const auto& [index, weight] : {std::pair{first, 1 - share}, std::pair{first + 1, share}}) {
            double x = 0, z = 0;
            m_probe.position(index * m_spacing, at.along, x, z);
            if (weight <= 0 || !vessel.contains(x, z))
                continue;
            const BeamPlace line = m_probe.place(x, z);
            sum += weight * vessel.speedTowardsArray(x, z, line.dirX, line.dirZ);
            weights += weight;
        }
        return weights > 0 ? sum / weights : own;
    }

private:
    const ProbeGeometry& m_probe;
    double m_spacing; // in lines of the array's elements
};

} // namespace

ColourWallFilter colourWallFilter()
{
    ColourWallFilter filter;
    kvzXMLFile file;
    if (!file.open(kvzPath::getPath(kvzPath::Settings, L"displays.xml"), true))
        return filter;
    for (kvzXMLNode display = file.getRootElement().getFirstChild(); display.isValid();
         display = display.getNextElement()) {
        if (display.getAttribute(L"type", L"") != L"B")
            continue;
        std::vector<kvzXMLNode> variables;
        display.getChildrenByName(variables, L"variable", true);
        for (const kvzXMLNode& variable : variables) {
            const std::wstring id = variable.getAttribute(L"id", L"");
            if (id == L"Color WF Freq")
                filter.cutoff = std::max(variable.getAttributeInt(L"value", 0), 0);
            else if (id == L"Color WF Order Color")
                filter.order = std::max(variable.getAttributeInt(L"value", filter.order), 1);
        }
        return filter;
    }
    return filter;
}

Check checkVesselFlow(const ColourPicture& picture, const simulators::PciSimulatedMotion::Vessel& board,
                      const simulators::PciSimulatedPhantom& phantom, const std::string& around)
{
    const PhantomVessel vessel(board);
    const ProbeGeometry& probe = picture.field.probe;
    // Blood takes its scatterers from the speckle's density and amplitude.
    if (phantom.speckleDensity() <= 0 || phantom.motion().bloodCount() == 0)
        return skipped("the board's phantom has no speckle: its vessel holds no blood to colour");
    const FlowPoint point = flowPoint(vessel, picture.field, picture.box, probe);
    if (!point.found)
        return skipped(format("no stretch of the vessel in the colour box lies %.0f mm clear of its ends and of the "
                              "picture's and the box's edges",
                              kFlowClear / 1000));
    const BeamPlace line = probe.place(point.x, point.z);
    const double cosine = vessel.cosineTowardsArray(line.dirX, line.dirZ);
    // A still vessel shows no flow whichever way the lines meet it.
    if (vessel.peak > 0 && std::abs(cosine) < kLeastCosine)
        return skipped(format("the colour lines meet the vessel at %.0f°", degreesOf(cosine)));
    const double frequency = lumboGetParam("Color Tx Freq");
    const ColourWallFilter filter = colourWallFilter();
    const double cutoff = filter.cutoff;
    const double hzPerSpeed = dopplerShift(1.0, frequency); // once, not per pixel
    const double slowest = slowestShare(board);
    const ColourLines lines(probe, lumboGetParam("Color Line Density"));
    FlowTally tally;
    std::vector<VesselPixel> pixels;
    picture.eachInBox([&](int x, int y, double lateral, double depth, const BeamPlace& at) {
        if (!vessel.contains(lateral, depth))
            return;
        const bool shown = picture.coloured(x, y);
        ++tally.inside;
        tally.coloured += shown;
        const double speed = vessel.speedTowardsArray(lateral, depth, at.dirX, at.dirZ);
        pixels.push_back({std::abs(speed) * hzPerSpeed, shown, shown && (picture.level(x, y) > 127) != (speed > 0)});
        if (!point.inCore(vessel, lateral, depth))
            return;
        ++tally.core;
        tally.truth += speed;
        tally.fastest = std::max(tally.fastest, std::abs(speed));
        const int level = picture.level(x, y);
        if (shown) {
            ++tally.colouredCore;
            tally.levels.add(level);
        }
        if (std::abs(speed) * hzPerSpeed < filter.reach() * cutoff)
            return;
        ++tally.held;
        tally.heldTruth += lines.speed(vessel, at, speed);
        if (shown) {
            ++tally.colouredHeld;
            tally.heldLevels.add(level);
        }
    });
    const double share = tally.inside ? static_cast<double>(tally.coloured) / tally.inside : 0.0;
    if (vessel.peak <= 0)
        return {share <= kStillShare, format("the board's vessel is still, %.0f %% of it coloured%s, at most %.0f %%",
                                             share * 100, around.c_str(), kStillShare * 100)};
    const double truth = tally.core ? tally.truth / tally.core : 0.0;
    if (!tally.core || truth == 0)
        return skipped("too little of the vessel lies in the colour box");
    const double nyquist = nyquistSpeed(frequency, lumboGetParam("Color PRP"));
    if (nyquist <= 0)
        return {false, "no colour pulse rate"};
    // Past the Nyquist speed the level wraps round once to the other way;
    // past twice it no one wrap tells how often it went round.
    if (tally.fastest >= 2 * nyquist)
        return skipped(format("the board's %.3f m/s along the colour lines lies beyond twice the %.3f m/s the "
                              "pulse rate shows",
                              tally.fastest / 1e6, nyquist / 1e6));
    // Flow slower than the wall filter passes may show or not; a little
    // faster, it shows with its slower part taken away, too fast.
    const double shift = dopplerShift(std::abs(truth), frequency);
    if (shift < cutoff)
        return skipped(format("the board's %.3f m/s along the colour lines at %.1f, %.1f mm shifts the echoes by "
                              "%.0f Hz, below the wall filter's %.0f Hz",
                              std::abs(truth) / 1e6, point.x / 1000, point.z / 1000, shift, cutoff));
    // A picture shows a pulsing vessel at one moment of its cycle, which the
    // speed its core's colour reads tells: its colour is held where the
    // wall filter passes the flow of that moment, at least the slowest of
    // the cycle.
    const double moment =
        !vessel.pulses ? 1.0
        : tally.colouredCore
            ? std::clamp(std::abs(colourSpeed(tally.levels.level()) / truth), slowest, 1.0)
            : slowest;
    for (const VesselPixel& pixel : pixels)
        if (pixel.shift * moment >= cutoff) {
            ++tally.passed;
            tally.colouredPassed += pixel.shown;
            tally.otherWay += pixel.otherWay;
        }
    // At its slowest a pulsing vessel may flow slower than the wall filter
    // passes all over: a picture of that moment shows none of it.
    const bool unheldPulse = vessel.pulses && tally.passed == 0;
    if (!tally.colouredCore && unheldPulse)
        return skipped(format("the flow pulses, and at its slowest, %.0f %% of its peak, the wall filter takes all "
                              "of it: this picture shows none of its core",
                              slowest * 100));
    if (!tally.colouredCore)
        return {false, format("%.0f %% of the vessel coloured%s, none of its core, within %.1f mm of its axis about "
                              "%.1f, %.1f mm",
                              share * 100, around.c_str(), kCoreShare * vessel.radius / 1000, point.x / 1000,
                              point.z / 1000)};
    // Blood near the vessel's wall flows too slowly for the wall filter to
    // pass: the share is of the rest.
    const double flowing = tally.passed ? static_cast<double>(tally.colouredPassed) / tally.passed : 0.0;
    const std::string faster =
        tally.passed < tally.inside && !unheldPulse
            ? format(", %.0f %% of where it flows faster than the wall filter passes%s", flowing * 100,
                     vessel.pulses ? format(" at this moment, %.0f %% of its peak as its colour reads it", moment * 100)
                                         .c_str()
                                   : "")
            : std::string();
    // Flow past the top of the scale wraps to the other way's colours.
    const std::string reversed =
        tally.otherWay ? format(", %d of the %d pixels coloured where it outruns the wall filter drawn flowing the "
                                "other way",
                                tally.otherWay, tally.colouredPassed)
                       : std::string();
    const std::string coverage =
        format("%.0f %% of the vessel coloured%s%s%s", share * 100, faster.c_str(), reversed.c_str(), around.c_str());
    // Too few coloured pixels tell no speed, however near the board's their mean lies.
    const bool covered = flowing >= kLeastCoverage;
    if (!covered && !unheldPulse)
        return {false, format("%s, at least %.0f %%: too little coloured to read a speed", coverage.c_str(),
                              kLeastCoverage * 100)};
    const bool aliased = tally.fastest > nyquist;
    if (vessel.pulses) {
        const bool towards = colourSpeed(tally.levels.level()) > 0;
        const std::string held =
            tally.passed ? std::string()
                         : format("; at this moment, %.0f %% of its peak as its colour reads it, the wall filter takes "
                                  "all of its flow: the coverage is not held",
                                  moment * 100);
        return {towards == (truth > 0),
                format("%s, %s the array at %.1f, %.1f mm, %s; the flow pulses: its speed is not held to one of "
                       "the board's%s",
                       coverage.c_str(), towards ? "towards" : "away from", point.x / 1000, point.z / 1000,
                       towards == (truth > 0) ? "as the board's flows" : "the board's flows the other way",
                       held.c_str())};
    }
    const auto unwrap = [&](double estimated, double against) {
        if (aliased)
            for (const double unwrapped : {estimated - 2 * nyquist, estimated + 2 * nyquist})
                if (std::abs(unwrapped - against) < std::abs(estimated - against))
                    estimated = unwrapped;
        return estimated;
    };
    // On a curved array the lines meet the vessel at angles that change
    // along it: the speed is held where the flow along them is fast enough,
    // the rest of the core only to its colour and direction.
    const bool speedHeld = tally.colouredHeld > 0;
    const double heldTruth = speedHeld ? tally.heldTruth / tally.held : truth;
    const double estimated = speedHeld ? unwrap(colourSpeed(tally.heldLevels.level()), heldTruth)
                                       : unwrap(colourSpeed(tally.levels.level()), truth);
    const bool towards = estimated > 0;
    const double error = std::abs(estimated - heldTruth) / std::abs(heldTruth);
    const std::string wrapped =
        aliased ? format("; past the %.3f m/s the pulse rate shows along the lines, unwrapped", nyquist / 1e6) : "";
    const std::string against =
        speedHeld ? format("%.0f %% off", error * 100)
                  : format("its %.0f Hz within %.0f times the wall filter's %.0f Hz, which takes its slower part "
                           "away: the speed is not held to the board's",
                           shift, filter.reach(), cutoff);
    return {towards == (truth > 0) && (!speedHeld || error <= 0.15),
            format("%s, %s the array, %.3f m/s at %.1f, %.1f mm (board %.3f, %s)%s", coverage.c_str(),
                   towards ? "towards" : "away from", estimated / 1e6, point.x / 1000, point.z / 1000,
                   heldTruth / 1e6, against.c_str(), wrapped.c_str())};
}

} // namespace lumbo_image
