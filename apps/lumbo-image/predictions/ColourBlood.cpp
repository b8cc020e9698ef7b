#include "lumbo-image/predictions/ColourBlood.h"

#include "simulators/PciSimulatedScatterer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lumbo_image {

ColourBlood::ColourBlood(const simulators::PciSimulatedPhantom& phantom, const PhantomVessel& vessel,
                         const ColourFiring& firing, const BoardTime& shown, const ProbeGeometry& probe,
                         const BeamWidth& beam, double later)
    : m_phantom(phantom), m_vessel(vessel), m_firing(firing), m_shown(shown), m_later(later), m_probe(probe),
      m_beam(beam),
      m_known(firing.known && firing.ensemble >= 2 && shown.known() && beam.valid() && probe.valid() &&
              phantom.motion().strainPerFrame() == 0 && phantom.motion().bloodCount() > 0)
{
}

double ColourBlood::acrossSigma(const BeamWidth& beam, double along)
{
    return beam.valid() ? beam.at(along) / (2.355 * std::numbers::sqrt2) : 0.0;
}

const std::vector<ColourBlood::Echo>& ColourBlood::at(double line) const
{
    if (!m_known)
        return m_none;
    const BoardTime fired = m_firing.ensembleOf(m_shown, line);
    if (!fired.known())
        return m_none;
    auto found = m_byTime.find(fired.from);
    if (found != m_byTime.end())
        return found->second;
    // The line the ensemble fires: its place across the array.
    const double fires = std::round(line / m_firing.spacing) * m_firing.spacing;
    std::vector<Echo> echoes;
    std::vector<simulators::PciSimulatedScatterer> blood;
    const double margin = m_vessel.radius;
    for (int pulse = 0; pulse < m_firing.ensemble; ++pulse) {
        const double time = m_later + fired.from + (fired.to - fired.from) * pulse / (m_firing.ensemble - 1);
        blood.clear();
        m_phantom.motion().bloodAt(time, 0, std::min(m_vessel.x1, m_vessel.x2) - margin,
                                   std::max(m_vessel.x1, m_vessel.x2) + margin, blood);
        for (const simulators::PciSimulatedScatterer& s : blood) {
            if (!m_vessel.contains(s.x, s.z))
                continue;
            const BeamPlace place = m_probe.place(s.x, s.z);
            const double across = (place.line - fires) * m_probe.lineSpacing(std::max(place.along, 0.0));
            if (std::abs(across) <= 3 * acrossSigma(m_beam, place.along))
                echoes.push_back({place.along, across, s.x, s.z, s.amplitude * s.amplitude});
        }
    }
    std::sort(echoes.begin(), echoes.end(), [](const Echo& a, const Echo& b) { return a.along < b.along; });
    return m_byTime.emplace(fired.from, std::move(echoes)).first->second;
}

} // namespace lumbo_image
