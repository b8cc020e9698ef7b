#include "lumbo-image/checks/FlowCheck.h"

#include "lumbo-image/checks/ColourPicture.h"
#include "lumbo-image/checks/DopplerLimits.h"
#include "lumbo-image/phantom/PhantomMotion.h"
#include "lumbo-image/phantom/PhantomTargets.h"
#include "lumbo-image/checks/VesselFlow.h"
#include "lumbo-image/predictions/ColourPrediction.h"
#include "lumbo/lumbo.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <string>
#include <vector>

namespace lumbo_image {

double colourSpeed(double level, double scale)
{
    return (level + 0.5 - 127) / 127.0 * scale;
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

namespace {

// What the run's settings make of every picture of a flowing vessel that a
// right picture's box holds, whatever this one shows: a gain that draws
// its colour black, a speed of sound that draws each speed and depth off.
// Empty where they leave the picture right, or no such vessel lies there.
std::string settingsMisdraw(const ColourPrediction& predicted, const simulators::PciSimulatedPhantom& phantom)
{
    for (const auto& board : phantom.motion().vessels()) {
        const PhantomVessel vessel(board);
        double x = 0, z = 0;
        if (predicted.gainHides() && predicted.drawsInBox(vessel, kFlowClear, x, z)) {
            const BeamPlace on = predicted.field.probe.place(x, z);
            const double axis = vessel.peak * std::abs(vessel.cosineTowardsArray(on.dirX, on.dirZ));
            if (axis / vessel.peak >= kLeastCosine &&
                predicted.response.passed(axis * predicted.hzPerSpeed) >= kReadPassed)
                return format("drawn black: %s, where a right picture colours the vessel at %.1f, %.1f mm",
                              predicted.gainSaid().c_str(), x / 1000, z / 1000);
        }
        if (std::string said; !predicted.scaleTrue() && predicted.misdrawn(vessel, kFlowClear, said))
            return said + ", and every speed on its scale off by that share";
    }
    return {};
}

// Every vessel with pixels in the box, held to what a right picture shows.
Check flowVerdict(const ColourPicture& picture, const ColourPrediction& predicted,
                  const simulators::PciSimulatedPhantom& phantom, const BoardTime& shown)
{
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
        // The box as set holds a flowing vessel where the picture should
        // draw it: a picture whose box holds none of it is drawn wrong.
        for (std::size_t v = 0; v < vessels.size(); ++v) {
            double x = 0, z = 0;
            if (predicted.drawsInBox(PhantomVessel(vessels[v]), kFlowClear, x, z))
                return {false,
                        format("flow: no vessel in the picture's colour box (%s), though the box as set holds "
                               "vessel %zu, drawn at %.1f, %.1f mm",
                               picture.boxSize().c_str(), v + 1, x / 1000, z / 1000),
                        true, predicted.boxSaid()};
        }
        // A right picture draws the vessel in the picture, where the
        // presets' speed of sound draws it out of the box.
        for (std::size_t v = 0; v < vessels.size(); ++v)
            if (std::string said; predicted.misdrawn(PhantomVessel(vessels[v]), kFlowClear, said))
                return {false,
                        format("flow: no vessel in the picture's colour box (%s): %s", picture.boxSize().c_str(),
                               said.c_str()),
                        true, predicted.boxSaid()};
        // Why the box was not put on a vessel, where none lies in the picture.
        const Aim<PhantomVessel> inPicture = flowInPicture(phantom, picture.field);
        return notChecked("flow", format("no vessel of the board lies in the colour box%s%s",
                                         inPicture.target ? "" : ": ", inPicture.missing.c_str()));
    }
    const std::string around =
        tissue ? format("%.0f %% of tissue", 100.0 * colouredTissue / tissue) : std::string("no tissue in the box");
    if (vessels.size() == 1) {
        // The tissue's colour is no reading of the vessel's: it goes with the workings.
        Check one = checkVesselFlow(predicted, picture, vessels.front(), phantom, shown).check;
        one.text = "flow: " + one.text;
        if (tissue)
            one.workings += (one.workings.empty() ? "" : "\n") + around + " coloured about it";
        return one;
    }
    Check all{true, "", false};
    std::string named;
    int inBox = 0;
    for (std::size_t v = 0; v < vessels.size(); ++v) {
        const PhantomVessel vessel(vessels[v]);
        if (!held[v]) {
            named += format("; vessel %zu at %.1f, %.1f mm outside it", v + 1, vessel.centreX() / 1000,
                            vessel.centreZ() / 1000);
            continue;
        }
        ++inBox;
        const VesselFlowReading one = checkVesselFlow(predicted, picture, vessels[v], phantom, shown);
        const std::string name = one.placed ? format("vessel %zu at %.1f, %.1f mm", v + 1, one.x / 1000, one.z / 1000)
                                            : format("vessel %zu (%.1f, %.1f to %.1f, %.1f mm)", v + 1,
                                                     vessel.x1 / 1000, vessel.z1 / 1000, vessel.x2 / 1000,
                                                     vessel.z2 / 1000);
        all.passed = all.passed && one.check.passed;
        all.applied = all.applied || one.check.applied;
        all.passBound = all.passBound || one.check.passBound;
        // Why one was not checked goes with the workings.
        named += one.check.applied ? "; " + name + ": " + one.brief + (one.check.passed ? "" : ", not held")
                                   : format("; vessel %zu not checked", v + 1);
        all.workings += (all.workings.empty() ? "" : "\n\n") + name + ": " + one.check.text +
                        (one.check.workings.empty() ? "" : "\n" + one.check.workings);
    }
    all.text = format("flow: %d of the board's %zu vessels in the box, %s", inBox, vessels.size(), around.c_str()) +
               named;
    return all;
}

} // namespace

Check checkFlow(int display, const simulators::PciSimulatedPhantom& phantom, const BoardTime& shown)
{
    ColourPicture picture;
    if (!picture.grab(display, phantom))
        return {false, "flow: no colour image", true,
                "the display gave no colour picture over B, no velocity levels (lumboGetColorData) or no depth "
                "scale to place them by"};
    const ColourPrediction predicted = ColourPrediction::of(phantom, picture.field);
    Check check = flowVerdict(picture, predicted, phantom, shown);
    // A picture the run's settings draw wrong fails whatever it was held
    // to, which the line still says.
    if (const std::string misdrawn = settingsMisdraw(predicted, phantom); !misdrawn.empty()) {
        const std::string read = check.text.rfind("flow: ", 0) == 0 ? check.text.substr(6) : check.text;
        check = {false, "flow: " + misdrawn + " (" + read + ")", true, check.workings};
    }
    return check;
}

void ColourMean::add(int level)
{
    const double phase = (level - 127) / 127.0 * std::numbers::pi;
    m_cos += std::cos(phase);
    m_sin += std::sin(phase);
}

double levelsApart(double level, double centre)
{
    return std::remainder(level - centre, 254.0);
}

double medianLevel(const std::vector<int>& levels)
{
    if (levels.empty())
        return 127;
    ColourMean mean;
    for (int level : levels)
        mean.add(level);
    const double centre = mean.level();
    std::vector<double> apart;
    apart.reserve(levels.size());
    for (int level : levels)
        apart.push_back(levelsApart(level, centre));
    const std::size_t half = apart.size() / 2;
    std::nth_element(apart.begin(), apart.begin() + half, apart.end());
    double middle = apart[half];
    if (apart.size() % 2 == 0)
        middle = (middle + *std::max_element(apart.begin(), apart.begin() + half)) / 2;
    return centre + middle;
}

} // namespace lumbo_image
