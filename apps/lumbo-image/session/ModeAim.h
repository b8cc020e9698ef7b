// Aims a mode at what it shows of the imaged board's phantom before it
// images: M images deep enough to hold the moving wall when the run asked
// for no depth, puts its line through the wall's middle and spans the
// picture's depths with its strip, so that strip and picture beside it show
// the same depths; the spectral modes put their gate on the vessel's axis
// where the picture draws it, nearest its middle where no other vessel's
// blood flows, and colour its box about that middle; pulsed wave and colour
// shorten their pulse periods where the vessel's flow along their lines
// comes near the top of their scales, and pulsed wave lengthens its own
// where a slow flow takes little of its scale. Positions go through the probe's own geometry.
#pragma once

#include "lumbo-image/session/Modes.h"
#include "lumbo-image/phantom/PhantomTargets.h"
#include "lumbo-image/session/SdkStart.h"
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

// The pulse period (µs) and "PW Baseline" the presets gave pulsed wave, and
// those the aim set for the flow in its gate.
struct SpectralAim {
    int presetsPeriod = 0, period = 0;
    int presetsBaseline = 0, baseline = 0;
};

// What the aim last set the spectral scale to.
const SpectralAim& spectralAim();

// The depth the mode images down to (mm).
int modeDepth(const ImagingMode& mode, const RunTargets& run);

// Where along the M line the wall's echo is looked for, µm: nowhere when
// the mode has no wall to follow.
struct Search {
    double from = 0;
    double to = -1;
};

// After lumboInitMode, which sets the mode's own line, gate and colour box:
// the line, gate or box on the mode's target. What the M lines are searched
// for the wall.
Search aimMode(const ImagingMode& mode, const RunTargets& run);

} // namespace lumbo_image
