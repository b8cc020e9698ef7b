/*
 * Holds integer limits that start at zero and are copied and compared as one value. Equality goes
 * member by member, so two sets differing in a single limit are unequal, and a field added here
 * joins the comparison by itself.
 */
#pragma once

#include <cstdint>

// Thresholds that decide which colour and power estimates are shown.
class prmsColorThresholds {
public:
    prmsColorThresholds() = default;
    prmsColorThresholds(const prmsColorThresholds&) = default;
    prmsColorThresholds& operator=(const prmsColorThresholds&) = default;

    bool operator==(const prmsColorThresholds&) const = default;

    std::int32_t m_minVelocity = 0;
    std::int32_t m_minR0 = 0;
    std::int32_t m_maxR0 = 0;
    std::int32_t m_maxR0Clutter = 0;
    std::int32_t m_maxSigma = 0;
    std::int32_t m_r0ShiftPower = 0;
    std::int32_t m_minMaxThresh = 0;
    std::int32_t m_minR0Noise = 0;
    std::int32_t m_maxVelocityNoise = 0;
    std::int32_t m_maxR0ClutterPower = 0;
};
