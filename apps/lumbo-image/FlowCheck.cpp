#include "FlowCheck.h"

#include "ImageGrab.h"
#include "PhantomMotion.h"
#include "lumbo/lumbo.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace lumbo_image {

double colourSpeed(double level)
{
    const double c = lumboGetParam("soundvelocity") * 1e6; // µm/s
    const double frequency = lumboGetParam("Color Tx Freq");
    const double prp = lumboGetParam("Color PRP") * 1e-6; // s
    if (frequency <= 0 || prp <= 0)
        return 0;
    return (level - 127) / 127.0 * c / (4 * frequency * prp);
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

Check checkFlow(int display, const simulators::PciSimulatedPhantom& phantom)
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

void ColourMean::add(int level)
{
    const double phase = (level - 127) / 127.0 * std::numbers::pi;
    m_cos += std::cos(phase);
    m_sin += std::sin(phase);
}

} // namespace lumbo_image
