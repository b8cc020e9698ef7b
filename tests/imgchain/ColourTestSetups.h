#pragma once

#include "RfBytes.h"

// A small colour-flow set-up shared by the colour tests: a linear probe of
// 192 elements, 8 colour lines of 16 samples, ensembles of 8 members of 64 RF
// samples each at 10 MHz, and RF lines made from a complex exponential per
// ensemble member mixed up to a 2.5 MHz transmit frequency, so that the
// demodulated ensemble is known exactly.

#include "imgchain/ColorMProcessor.h"
#include "imgchain/ColorProcessor.h"
#include "sysutil/SyntheticProbe.h"

#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

namespace colourtest
{
// Opens the protected stages and state for inspection.
template <typename Base>
class Probe : public Base {
public:
    using Base::AutoCorrelate;
    using Base::flashSupression;
    using Base::GaussianFilter2D;
    using Base::GenerateCoeffs;
    using Base::GenerateMatrix;
    using Base::SpatialFiltering;
    using Base::Threshold;
    using Base::UpsampleImage;
    using typename Base::FilterWork;
    using Base::m_clutterImg;
    using Base::m_colorBox;
    using Base::m_filterParams;
    using Base::m_flowCompression;
    using Base::m_flowPower;
    using Base::m_imageT;
    using Base::m_imageX;
    using Base::m_imageY;
    using Base::m_imageZ;
    using Base::m_linearGain;
    using Base::m_needDopplerCalc;
    using Base::m_planes;
    using Base::m_rangeFilter;
    using Base::m_upFactor;
    using Base::m_upPower;
    using Base::m_upVelocity;
    using Base::m_wallMatrixPower;
    using Base::m_wallMatrixVelocity;
    using Base::ScanConvertColor;

    std::uint8_t* plane(int which) { return this->m_planes.Ptr() + std::size_t(which) * planeSize(); }
    std::size_t planeSize() const
    {
        return std::size_t(this->m_colorLines) * std::size_t(this->m_upFactor) * std::size_t(this->m_colorSamples);
    }
};

using ColourProbe = Probe<ColorProcessor>;

constexpr int kLines = 8;
constexpr int kSamples = 16;
constexpr int kEnsemble = 8;
constexpr int kRfSamples = 64;

inline KvzProbe linearProbe()
{
    return probeOf(2, 192, 200, 0);
}

// 8 lines over the whole array, samples 10 to 25 at 500 um each.
inline prmsScanConvert scanParams()
{
    prmsScanConvert prms;
    prms.m_microns = UPoint(300, 300);
    prms.m_origin = UPoint(80, 0);
    prms.m_samplingFreq = 1540000;
    prms.m_lineDensity = kLines;
    prms.m_imageRect = URect(0, 10, 191, 10 + kSamples);
    return prms;
}

// PRF 5 kHz; no wall filter (order 0) unless a test sets one.
inline prmsColorDoppler dopplerParams()
{
    prmsColorDoppler d;
    d.m_prp = 200;
    d.m_ensemble = kEnsemble;
    d.m_windowFactor = 2;
    d.m_txFreq = 2500000;
    d.m_rfDecimation = 2;
    d.m_numRfSamples = kRfSamples;
    d.m_upsampling = 1;
    return d;
}

// A gain of 9 (20 dB range at full gain), no spatial filter, no flash suppression.
inline prmsFilterColor filterParams()
{
    prmsFilterColor f;
    f.m_dopplerGain = 100;
    f.m_digitalGainRange = 20;
    f.m_median = 1;
    f.m_blur = 1;
    f.m_edgeSmooth = 1;
    f.m_preScanFilter = 0;
    f.m_flashSuppress = 0;
    return f;
}

// The demodulated ensemble member k of a line is about amplitude/2 * e^(j phase(k)).
using PhaseOf = std::function<double(int line, int member)>;

inline std::vector<std::int16_t> frame(double amplitude, const PhaseOf& phase, int lines = kLines,
                                       int ensemble = kEnsemble)
{
    std::vector<std::int16_t> rf(std::size_t(lines) * ensemble * kRfSamples);
    const double w = std::numbers::pi / 2; // 2.5 MHz at 10 MHz
    for (int l = 0; l < lines; ++l)
        for (int k = 0; k < ensemble; ++k)
            for (int i = 0; i < kRfSamples; ++i)
                rf[(std::size_t(l) * ensemble + k) * kRfSamples + i] =
                    std::int16_t(std::lround(amplitude * std::cos(w * i - phase(l, k))));
    return rf;
}

inline PhaseOf advancing(double perMember)
{
    return [perMember](int, int k) { return perMember * k; };
}


// A processor set up with the records above, sized 160 x 128 and recalculated.
template <typename P = ColourProbe>
void configure(P& p, KvzProbe& probe, const prmsColorDoppler& d = dopplerParams(),
               const prmsFilterColor& f = filterParams(), const prmsColorThresholds& t = {})
{
    p.SetProbe(&probe);
    p.SetImageDimensions(160, 128);
    p.SetScParams(scanParams());
    p.SetDopplerParams(d);
    p.SetFilterParams(f);
    p.SetThresholdParams(t);
    p.CalcAll();
}
} // namespace colourtest
