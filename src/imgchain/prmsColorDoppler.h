#pragma once

#include "sysutil/URect.h"

#include <cstdint>

// Colour Doppler estimation: pulse timing, ensemble, wall filter and the
// colour box in lines and samples.
class prmsColorDoppler {
public:
    prmsColorDoppler() = default;
    prmsColorDoppler(const prmsColorDoppler&) = default;
    prmsColorDoppler& operator=(const prmsColorDoppler&) = default;

    bool operator==(const prmsColorDoppler&) const = default;

    // Pulse repetition period in microseconds.
    std::int32_t m_prp = 0;
    std::int32_t m_ensemble = 0;
    std::int32_t m_windowFactor = 2;
    std::int32_t m_cutoffFreq = 0;
    std::int32_t m_txFreq = 0;
    std::int32_t m_samplingFreq = 0;
    std::int32_t m_numRfSamples = 0;
    // In Hz.
    std::int32_t m_wallFilterCutoff = 0;
    std::int32_t m_wallFilterOrder = 0;
    std::int32_t m_wallFilterOrderColor = 0;
    std::int32_t m_upsampling = 0;
    std::int32_t m_rfDecimation = 0;
    URect m_boxRectLD;
};
