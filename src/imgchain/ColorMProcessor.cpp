#include "imgchain/ColorMProcessor.h"

#include "imgchain/InverseDistanceRows.h"
#include "sysutil/sysutil.h"

#include <algorithm>

ColorMProcessor::ColorMProcessor() = default;
ColorMProcessor::~ColorMProcessor() = default;

void ColorMProcessor::SetDopplerParams(const prmsColorDoppler& params)
{
    prmsColorDoppler held;
    GetDopplerParams(held);
    if (!(held == params))
        m_needScanConversion = true;
    ColorProcessor::SetDopplerParams(params);
}

void ColorMProcessor::CalcScanConversion()
{
    const double sampleSize = sysutil::GetSampleSize(m_scParams.m_samplingFreq, m_scParams.m_soundVelocity);
    const int micronsPerRow = m_scParams.m_microns.y;
    const URect& box = m_dopplerParams.m_boxRectLD;
    m_colorBox = URect(0, 0, 0, 0);
    if (micronsPerRow > 0) {
        m_colorBox.top = int(box.top * sampleSize / micronsPerRow);
        m_colorBox.bottom = int(box.bottom * sampleSize / micronsPerRow);
    }
    kvz::depthrows::Build(m_height, m_colorBox.top, double(micronsPerRow), m_scParams.GetNumSamples(), sampleSize,
                          m_sampleIndex, m_sampleWeights);
}

void ColorMProcessor::ScanConvertColor(const std::uint8_t* source, std::uint8_t* destination, int /*lines*/,
                                       int samples, std::uint8_t /*wrapThreshold*/)
{
    // The gate leaves the line's last samples unestimated; velocity mode keeps clear of two.
    const int end = samples - 1 - (m_dopplerMode == DOPPLER_VELOCITY ? 1 : 0);
    const std::uint8_t fill = m_dopplerMode == DOPPLER_POWER ? 0 : 127;
    const std::size_t rows = std::min(m_sampleIndex.size(), std::size_t(std::max(m_height, 0)));
    for (std::size_t i = 0; i < rows; ++i) {
        const int c = m_sampleIndex[i];
        if (c > 0 && c < end) {
            const auto& w = m_sampleWeights[i];
            destination[i] = std::uint8_t((source[c + 1] * w[1] + source[c] * w[0]) >> 8);
        } else {
            destination[i] = fill;
        }
    }
}
