#include "lumbo-image/checks/FlowCheck.h"

#include "lumbo-image/checks/ColourPicture.h"
#include "lumbo-image/checks/DopplerLimits.h"
#include "lumbo-image/phantom/PhantomMotion.h"
#include "lumbo-image/phantom/PhantomTargets.h"
#include "lumbo-image/checks/VesselFlow.h"
#include "lumbo/lumbo.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <string>
#include <vector>

namespace lumbo_image {

namespace {

Check prefixed(Check check)
{
    check.text = "flow: " + check.text;
    return check;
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
    ColourPicture picture;
    if (!picture.grab(display))
        return {false, "flow: no colour image"};
    // Every vessel with pixels in the box, each held on its own pixels;
    // the tissue is what lies in none of them.
    const auto& vessels = phantom.motion().vessels();
    std::vector<int> held(vessels.size(), 0);
    int tissue = 0, colouredTissue = 0;
    picture.eachInBox([&](int x, int y, double lateral, double depth, const BeamPlace&) {
        bool inVessel = false;
        for (std::size_t v = 0; v < vessels.size(); ++v)
            if (PhantomVessel(vessels[v]).contains(lateral, depth)) {
                ++held[v];
                inVessel = true;
            }
        if (!inVessel) {
            ++tissue;
            colouredTissue += picture.coloured(x, y);
        }
    });
    if (std::all_of(held.begin(), held.end(), [](int count) { return count == 0; })) {
        // Why the box was not put on a vessel, where none lies in the picture.
        const Aim<PhantomVessel> shown = flowInPicture(phantom, picture.field);
        return notChecked("flow", format("no vessel of the board lies in the colour box%s%s",
                                         shown.target ? "" : ": ", shown.target ? "" : shown.missing.c_str()));
    }
    // The tissue about the vessels, when the box holds any.
    const std::string around = tissue ? format(" (%.0f %% of tissue)", 100.0 * colouredTissue / tissue) : "";
    if (vessels.size() == 1)
        return prefixed(checkVesselFlow(picture, vessels.front(), phantom, around));
    Check all{true, "", false};
    for (std::size_t v = 0; v < vessels.size(); ++v) {
        const PhantomVessel vessel(vessels[v]);
        const std::string name = format("vessel %zu at %.1f, %.1f mm", v + 1, vessel.centreX() / 1000,
                                        vessel.centreZ() / 1000);
        if (!held[v]) {
            all.text += "; " + name + " outside the colour box";
            continue;
        }
        const Check one = checkVesselFlow(picture, vessels[v], phantom, "");
        all.passed = all.passed && one.passed;
        all.applied = all.applied || one.applied;
        // Which vessel failed comes before its reading: the check's own
        // FAILED follows the last.
        all.text += "; " + name + (one.passed ? ": " : " (failed): ") + one.text;
    }
    const int inBox = static_cast<int>(std::count_if(held.begin(), held.end(), [](int count) { return count > 0; }));
    all.text = format("flow: %d of the board's %zu vessels in the colour box%s", inBox, vessels.size(),
                      tissue ? format(", %.0f %% of the tissue about them coloured", 100.0 * colouredTissue / tissue)
                                   .c_str()
                             : "") +
               all.text;
    return all;
}

void ColourMean::add(int level)
{
    const double phase = (level - 127) / 127.0 * std::numbers::pi;
    m_cos += std::cos(phase);
    m_sin += std::sin(phase);
}

} // namespace lumbo_image
