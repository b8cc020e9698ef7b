#pragma once

#include <cstdint>

// Settings of the chain's own elastography (fibrosis) processor.
class prmsFibro {
public:
    prmsFibro() = default;
    prmsFibro(const prmsFibro&) = default;
    prmsFibro& operator=(const prmsFibro&) = default;

    bool operator==(const prmsFibro&) const = default;

    std::int32_t m_ensemble = 0;
    std::int32_t m_prpO = 0;
    std::int32_t m_rfDecimation = 0;
    // 16-bit samples per RF line; 0 without an RF cine block.
    std::int32_t m_samplesPerLine = 0;
    std::int32_t m_filteringWindowSize = 0;
    std::int32_t m_upsamplingRepetitions = 0;
    std::int32_t m_display = 0;
    std::int32_t m_scale = 0;
    std::int32_t m_lineSkip = 0;
    std::int32_t m_searchSize = 0;
    std::int32_t m_windowShift = 0;
    std::int32_t m_nLse = 0;
    std::int32_t m_noise = 0;
    std::int32_t m_angle = 0;
};
