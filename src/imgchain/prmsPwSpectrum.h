/*
 * Holds the strip's display options as one comparable value, all starting at 0; PWProcessor keeps
 * its own copy.
 */
#pragma once

#include <cstdint>

// Display options of the spectral strip.
class prmsPwSpectrum {
public:
    prmsPwSpectrum() = default;
    prmsPwSpectrum(const prmsPwSpectrum&) = default;
    prmsPwSpectrum& operator=(const prmsPwSpectrum&) = default;

    bool operator==(const prmsPwSpectrum&) const = default;

    std::int32_t m_lrp = 0;
    std::int32_t m_invert = 0;
    std::int32_t m_baseline = 0;
};
