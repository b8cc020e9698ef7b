#pragma once

#include <cstdint>

// Strip geometry of the M-mode and spectral displays. Spectral Doppler has
// 128 samples per line and no sampling frequency.
class prmsScanConvertSpectrum {
public:
    prmsScanConvertSpectrum() = default;
    prmsScanConvertSpectrum(const prmsScanConvertSpectrum&) = default;
    prmsScanConvertSpectrum& operator=(const prmsScanConvertSpectrum&) = default;

    bool operator==(const prmsScanConvertSpectrum&) const = default;

    std::int32_t m_numSamples = 0;
    std::int32_t m_samplingFreq = 0;
    std::int32_t m_soundVelocity = 1540;
};
