// How a picture spreads a scatterer's echo across its line at one depth,
// from the probe and the B settings alone: the beam's two-way pattern
// (BeamWidth::twoWay), its side lobes lit by a transmit beam that spreads
// wide below a shallow focus, drawn through the display's interpolation
// between lines, which fills the pattern's nulls. A Gaussian of the main
// lobe's width misses that skirt: at 40 mm on the convex probe, focused at
// 20 mm, it carries a tenth of the echo a millimetre and more aside.
#pragma once

#include "lumbo-image/checks/BeamWidth.h"

#include <vector>

namespace lumbo_image {

class BeamProfile {
public:
    BeamProfile() = default;
    // At `depth` µm, lines `lineSpacing` µm apart there; the pattern is
    // stretched by `stretch` where the array's end cuts the apertures.
    BeamProfile(const BeamWidth& beam, double depth, double lineSpacing, double stretch = 1);

    bool valid() const { return !m_power.empty(); }
    // The echo's power (1 on the axis) `across` µm beside the line.
    double power(double across) const;
    // Its integral across the line, both sides (µm), and the share of it
    // lying further than `across` µm beside the line.
    double integral() const { return m_integral; }
    double shareBeyond(double across) const;
    // How far beside the line any echo is drawn (µm).
    double reach() const { return m_step * double(m_power.size() - 1); }

private:
    double m_step = 0; // µm between the table's entries
    std::vector<double> m_power;
    double m_integral = 0;
};

} // namespace lumbo_image
