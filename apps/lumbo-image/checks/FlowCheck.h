// Colour Doppler: the flow the colour box shows in the board's vessel,
// against the board's own flow there.
#pragma once

#include "lumbo-image/checks/Check.h"
#include "lumbo-image/phantom/DisplayGeometry.h"
#include "lumbo-image/phantom/PhantomMotion.h"
#include "lumbo-image/phantom/ProbeGeometry.h"
#include "simulators/PciSimulatedPhantom.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace lumbo_image {

// The speed a colour velocity level stands for, µm/s, positive towards the
// array: the levels span ± `scale` (the Nyquist speed of the colour pulse
// rate) around 127, a velocity written as the whole level at or below it,
// so that a level stands for the middle of its step.
double colourSpeed(double level, double scale);

// The mean of colour velocity levels, as a level. A level is the phase the
// echoes shift by from pulse to pulse: past the Nyquist speed it wraps to the
// far end of the other way, and a flow a little below it shows a few of its
// pixels there. Their mean is taken as of angles, so that those few count
// as fast rather than pull it towards none.
class ColourMean {
public:
    void add(int level);
    double level() const { return 127 + std::atan2(m_sin, m_cos) / std::numbers::pi * 127.0; }

private:
    double m_cos = 0, m_sin = 0;
};

// How many levels `level` lies from `centre` the short way round the
// scale, which wraps from one end to the other's: signed, within ±127.
double levelsApart(double level, double centre);

// The median of colour velocity levels, taken as of angles: about their
// mean, each the short way round. None without levels.
double medianLevel(const std::vector<int>& levels);

// The colour box as lines and depths along them: the ranges its corners span.
struct BeamBox {
    double firstLine = 1e9, lastLine = -1e9, nearest = 1e12, farthest = -1e12;
    bool holds(const BeamPlace& at) const
    {
        return at.line >= firstLine && at.line <= lastLine && at.along >= nearest && at.along <= farthest;
    }
    // Whether it holds `at` at least `margin` µm inside its edges.
    bool holds(const BeamPlace& at, double margin, const ProbeGeometry& probe) const;
};

BeamBox beamBox(int display, const PixelMap& map, const ProbeGeometry& probe);

// Colour Doppler: every vessel of the board that the colour box holds, each
// held on its own pixels (coverage, direction and speed, as
// checkVesselFlow holds one) and named by where its flow was read, and
// each named with those the box leaves out; colour in any vessel is no
// colour in the tissue. `shown`: the pass of the board's run the picture
// shows, which a pulsing vessel is held to.
Check checkFlow(int display, const simulators::PciSimulatedPhantom& phantom, const BoardTime& shown = {});

} // namespace lumbo_image
