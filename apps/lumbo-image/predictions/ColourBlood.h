// The board's own blood in a vessel as each colour line meets it: where its
// scatterers lie about the line, and how strongly they echo, at each pulse
// of the ensemble the line fires in the pass a picture shows. A vessel
// narrower than the colour beam holds few scatterers across it, each at its
// own distance off the axis and so its own speed, and they keep that
// distance lap after lap: a right picture's colour across such a vessel
// shows the speeds of the blood the board holds there then, not the mean
// of a smooth profile, and they come and go with the pass.
#pragma once

#include "lumbo-image/checks/BeamWidth.h"
#include "lumbo-image/phantom/PhantomMotion.h"
#include "lumbo-image/predictions/ColourPrediction.h"

#include <map>
#include <vector>

namespace lumbo_image {

class ColourBlood {
public:
    // A scatterer at one pulse: µm down the line and across it, its speed
    // along the line (µm/s, towards the array) and its echo's power (the
    // amplitude squared) as much as the wall filter passes of it.
    struct Echo {
        double along = 0, across = 0;
        double speed = 0;
        double power = 0;
    };

    // Not known where the pass shown or when the lines fire in it is not,
    // the beam's width is not, or the medium is pressed from frame to frame.
    // `later` (s) takes the blood as it lies that much after the pass: as
    // the board's other passes meet it. `faster` takes it as a board whose
    // vessel flows that many times as fast meets it in the same pass: the
    // same scatterers, each gone that many times as far and as fast.
    ColourBlood(const ColourPrediction& predicted, const PhantomVessel& vessel, const BoardTime& shown,
                const BeamWidth& beam, double later = 0, double faster = 1);

    bool known() const { return m_known; }
    // The σ (µm) across the line of the echo's power that weights the
    // estimate at `along` µm down it: the −6 dB width halves the echo's
    // amplitude, the power a Gaussian √2 narrower.
    static double acrossSigma(const BeamWidth& beam, double along);
    // The vessel's blood within three σ (the widest along the vessel) of
    // the colour line nearest `line` (in lines of the array's elements) at
    // each pulse of its ensemble, by its distance down the line; none where
    // not known.
    const std::vector<Echo>& at(double line) const;

private:
    const ColourPrediction& m_predicted;
    const PhantomVessel& m_vessel;
    BoardTime m_shown;
    double m_later;
    double m_faster;
    bool m_known = false;
    double m_reach = 0; // µm across a line
    // By the time the line's ensemble starts.
    mutable std::map<double, std::vector<Echo>> m_byTime;
    std::vector<Echo> m_none;
};

} // namespace lumbo_image
