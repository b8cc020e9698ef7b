#include "lumbo-image/predictions/ColourBlood.h"

#include "simulators/PciSimulatedMotion.h"
#include "simulators/PciSimulatedScatterer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace lumbo_image {

namespace {

// When the vessel's blood has gone `faster` times as far as by `time`: the
// seconds of peak flow grow steadily with time (a pulsing flow never runs
// backwards), so halving the span that holds them finds it.
double timeGoneAsFar(const PhantomVessel& vessel, double time, double faster)
{
    if (faster == 1)
        return time;
    const simulators::PciSimulatedMotion::Vessel flow{vessel.x1,   vessel.z1,           vessel.x2,
                                                     vessel.z2,   vessel.radius,       vessel.peak,
                                                     vessel.pulses ? vessel.periodSeconds : 0.0,
                                                     vessel.pulses ? vessel.pulsatility : 0.0};
    const double wanted = faster * simulators::PciSimulatedMotion::flowTime(flow, time);
    if (!vessel.pulses)
        return wanted;
    // The flow never falls under (1 - pulsatility) of its peak, nor passes it.
    double low = wanted, high = wanted / std::max(1 - vessel.pulsatility, 1e-3);
    for (int step = 0; step < 60 && high - low > 1e-9; ++step) {
        const double middle = (low + high) / 2;
        (simulators::PciSimulatedMotion::flowTime(flow, middle) < wanted ? low : high) = middle;
    }
    return (low + high) / 2;
}

} // namespace

ColourBlood::ColourBlood(const ColourPrediction& predicted, const PhantomVessel& vessel, const BoardTime& shown,
                         const BeamWidth& beam, double later, double faster)
    : m_predicted(predicted), m_vessel(vessel), m_shown(shown), m_later(later), m_faster(faster),
      m_known(predicted.phantom && predicted.firing.known && predicted.firing.ensemble >= 2 && shown.known() &&
              beam.valid() && predicted.field.probe.valid() && predicted.phantom->motion().strainPerFrame() == 0 &&
              predicted.phantom->motion().bloodCount() > 0)
{
    if (!m_known)
        return;
    // The beam's width changes slowly down a line: the widest at the
    // vessel's ends and middle bounds the blood a line takes in.
    for (const auto& [x, z] : {std::pair{vessel.x1, vessel.z1}, std::pair{vessel.x2, vessel.z2},
                               std::pair{vessel.centreX(), vessel.centreZ()}})
        m_reach = std::max(m_reach, 3 * acrossSigma(beam, predicted.field.probe.place(x, z).along + vessel.radius));
}

double ColourBlood::acrossSigma(const BeamWidth& beam, double along)
{
    return beam.valid() ? beam.at(along) / (2.355 * std::numbers::sqrt2) : 0.0;
}

const std::vector<ColourBlood::Echo>& ColourBlood::at(double line) const
{
    if (!m_known)
        return m_none;
    const ColourFiring& firing = m_predicted.firing;
    const BoardTime fired = firing.ensembleOf(m_shown, line);
    if (!fired.known())
        return m_none;
    auto found = m_byTime.find(fired.from);
    if (found != m_byTime.end())
        return found->second;
    const ProbeGeometry& probe = m_predicted.field.probe;
    // The line the ensemble fires: its place across the array.
    const double fires = std::round(line / firing.spacing) * firing.spacing;
    // Its echoes shift along the line its shoot fires.
    const FiredLine shoot = m_predicted.firedAt(fires);
    std::vector<Echo> echoes;
    std::vector<simulators::PciSimulatedScatterer> blood;
    const double margin = m_vessel.radius;
    for (int pulse = 0; pulse < firing.ensemble; ++pulse) {
        const double time = timeGoneAsFar(
            m_vessel, m_later + fired.from + (fired.to - fired.from) * pulse / (firing.ensemble - 1), m_faster);
        blood.clear();
        m_predicted.phantom->motion().bloodAt(time, 0, std::min(m_vessel.x1, m_vessel.x2) - margin,
                                              std::max(m_vessel.x1, m_vessel.x2) + margin, blood);
        for (const simulators::PciSimulatedScatterer& s : blood) {
            if (!m_vessel.contains(s.x, s.z))
                continue;
            const BeamPlace place = probe.place(s.x, s.z);
            const double across = (place.line - fires) * probe.lineSpacing(std::max(place.along, 0.0));
            if (std::abs(across) > m_reach)
                continue;
            const double speed = m_faster * m_vessel.speedTowardsArray(s.x, s.z, shoot.dirX, shoot.dirZ);
            const double passed = m_predicted.response.passed(std::abs(speed) * m_predicted.hzPerSpeed);
            echoes.push_back({place.along, across, speed, s.amplitude * s.amplitude * passed});
        }
    }
    std::sort(echoes.begin(), echoes.end(), [](const Echo& a, const Echo& b) { return a.along < b.along; });
    return m_byTime.emplace(fired.from, std::move(echoes)).first->second;
}

} // namespace lumbo_image
