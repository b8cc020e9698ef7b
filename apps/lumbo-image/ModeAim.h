// Aims a mode at what it shows of the imaged board's phantom before it
// images: M images deep enough to hold the moving wall when the run asked
// for no depth, puts its line through the wall's middle and spans the
// picture's depths with its strip, so that strip and picture beside it show
// the same depths; the Doppler modes put their gate on the vessel's axis at
// its middle. Positions go through the probe's own geometry.
#pragma once

#include "Modes.h"
#include "PhantomTargets.h"
#include "SdkStart.h"
#include "lumbo/lumbo.h"
#include "simulators/PciSimulatedPhantom.h"

#include <algorithm>
#include <cmath>

namespace lumbo_image {

// What a run images: the board's phantom (null when not known), and the
// depth it images down to, asked for or the configuration's own.
struct RunTargets {
    const simulators::PciSimulatedPhantom* phantom = nullptr;
    int depthMm = 0;
    bool depthAsked = false;
};

// The depth the mode images down to (mm).
inline int modeDepth(const ImagingMode& mode, const RunTargets& run)
{
    if (mode.number != 1 || run.depthAsked || !run.phantom)
        return run.depthMm;
    const ImagedField field = ImagedField::current();
    const Aim<PhantomWall> wall = movingWall(*run.phantom, field);
    if (!wall.target)
        return run.depthMm;
    return std::clamp(std::max(run.depthMm, depthHolding(wallOnLine(*wall.target, field.probe))), kLeastDepth,
                      kMostDepth);
}

// Where along the M line the wall's echo is looked for, µm: nowhere when
// the mode has no wall to follow.
struct Search {
    double from = 0;
    double to = -1;
};

// After lumboInitMode, which sets the mode's own line and gate: the line or
// gate on the mode's target. What the M lines are searched for the wall.
inline Search aimMode(const ImagingMode& mode, const RunTargets& run)
{
    Search search;
    if (mode.layout != Layout::StripBesideB || !run.phantom)
        return search;
    const ImagedField field = ImagedField::current();
    // The configuration's line and gate settings, which the mode's own
    // line, window and gate follow where it binds them; set directly too
    // for a mode that does not bind them.
    const auto aim = [](const char* position, const char* depth, int line, int start) {
        lumboSetParamI(position, line);
        lumboSetParamI(depth, start);
        lumboSetParamI("M Horizontal Line Pos", line);
        lumboSetParamI("M SV Start", start);
    };
    if (mode.number == 1) {
        lumboSetParamI("M SV Size", static_cast<int>(field.depth));
        const Aim<PhantomWall> wall = movingWall(*run.phantom, field);
        if (!wall.target) {
            aim("m-mline pos", "m-mline depth", lumboGetParam("M Horizontal Line Pos"), 0);
            return search;
        }
        const WallOnLine onLine = wallOnLine(*wall.target, field.probe);
        aim("m-mline pos", "m-mline depth", static_cast<int>(onLine.line), 0);
        // Clear of the point targets and cysts that the line passes.
        search = {onLine.depth - onLine.swing - 3000, onLine.depth + onLine.swing + 3000};
        return search;
    }
    const Aim<PhantomVessel> vessel = vesselInPicture(*run.phantom, field);
    if (!vessel.target)
        return search;
    const BeamPlace at = field.probe.place(vessel.target->centreX(), vessel.target->centreZ());
    const int size = lumboGetParam("M SV Size");
    aim("pw-gate pos", "pw-gate depth", static_cast<int>(std::lround(at.line)),
        static_cast<int>(std::lround(at.along - size / 2.0)));
    return search;
}

} // namespace lumbo_image
