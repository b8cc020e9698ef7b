#pragma once

#include <cstdint>

// The anatomical M line drawn through a B image; a sample count above 0
// means anatomical M is on.
class prmsScanConvertAnatM {
public:
    prmsScanConvertAnatM() = default;
    prmsScanConvertAnatM(const prmsScanConvertAnatM&) = default;
    prmsScanConvertAnatM& operator=(const prmsScanConvertAnatM&) = default;

    bool operator==(const prmsScanConvertAnatM&) const = default;

    std::int32_t m_posX = 0;
    std::int32_t m_posY = 0;
    std::int32_t m_angle = 0;
    std::int32_t m_numSamples = 0;
    std::int32_t m_flip = 0;
};
