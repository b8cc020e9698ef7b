#include "BeamWidth.h"

#include "lumbo/lumbo.h"

#include <algorithm>
#include <cmath>

namespace lumbo_image {

BeamWidth BeamWidth::current()
{
    BeamWidth width;
    LumboProbeInfo probe{};
    const int frequency = lumboGetParam("B Tx Freq");
    int sound = lumboGetParam("soundvelocity");
    if (sound < 1)
        sound = 1540;
    if (!lumboGetProbeInfo(&probe) || probe.elements <= 0 || probe.pitch <= 0 || frequency <= 0)
        return width;
    width.m_wavelength = sound * 1e6 / frequency;
    width.m_array = double(probe.elements) * probe.pitch;
    width.m_fNumber = kFNumber;
    width.m_focus = lumboGetParam("B Focus Depth");
    return width;
}

double BeamWidth::cutShare(double depth, double fromEnd) const
{
    if (!valid() || depth <= 0)
        return 0;
    const auto cut = [fromEnd](double aperture) {
        const double half = aperture / 2;
        return aperture > 0 ? (half - std::clamp(fromEnd, 0.0, half)) / aperture : 0.0;
    };
    const double focus = m_focus > 0 ? m_focus : depth;
    return std::max(cut(std::min(depth / m_fNumber, m_array)), cut(std::min(focus / m_fNumber, m_array)));
}

double BeamWidth::at(double depth) const
{
    if (!valid() || depth <= 0)
        return 0;
    // Receive focuses at every depth; transmit at its focus alone, its beam
    // the shadow of its aperture away from it.
    const double receive = std::min(depth / m_fNumber, m_array);
    const double focus = m_focus > 0 ? m_focus : depth;
    const double transmit = std::min(focus / m_fNumber, m_array);
    // A row of width D opens 6 dB down at 1.2 λ z / D, one way.
    constexpr double kSixDb = 1.2;
    const double wr = kSixDb * m_wavelength * depth / receive;
    const double wt = std::max(kSixDb * m_wavelength * depth / transmit, transmit * std::abs(depth - focus) / focus);
    // The product of the two patterns, each taken as Gaussian.
    return wt * wr / std::hypot(wt, wr);
}

} // namespace lumbo_image
