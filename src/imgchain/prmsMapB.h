#pragma once

#include <cstdint>

// Grey-map compression of the B, M, compound, contrast and opto-acoustic
// images (the GammaMap arguments).
class prmsMapB {
public:
    prmsMapB() = default;
    prmsMapB(const prmsMapB&) = default;
    prmsMapB& operator=(const prmsMapB&) = default;

    bool operator==(const prmsMapB&) const = default;

    std::int32_t m_brightness = 0;
    std::int32_t m_contrast = 0;
    std::int32_t m_gamma = 0;
    std::int32_t m_mapCenter = 0;
    std::int32_t m_invert = 0;
};
