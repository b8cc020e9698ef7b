/*
 * Holds the strip's map settings as one comparable value; PWProcessor keeps its own copy.
 * m_dynamicRange starts at 400 and m_reject at 100, the others at 0.
 */
#pragma once

#include <cstdint>

// Map compression of the spectral Doppler strip.
class prmsMapPw {
public:
    prmsMapPw() = default;
    prmsMapPw(const prmsMapPw&) = default;
    prmsMapPw& operator=(const prmsMapPw&) = default;

    bool operator==(const prmsMapPw&) const = default;

    std::int32_t m_gamma = 0;
    std::int32_t m_noiseLevel = 0;
    std::int32_t m_saturationLevel = 0;
    std::int32_t m_logExpPivot = 0;
    std::int32_t m_dynamicRange = 400;
    std::int32_t m_reject = 100;
};
