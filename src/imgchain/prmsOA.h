#pragma once

#include "sysutil/UGainCurve.h"
#include "sysutil/UPoint.h"
#include "sysutil/URect.h"

#include <array>
#include <cstdint>

// Opto-acoustic settings; the processor passes part of them on to the
// opto-acoustic control library.
class prmsOA {
public:
    prmsOA() = default;
    prmsOA(const prmsOA&) = default;
    prmsOA& operator=(const prmsOA&) = default;

    bool operator==(const prmsOA&) const = default;

    std::int32_t m_modeId = 0;
    std::int32_t m_probeId = 0;
    UGainCurve m_userTgc{0};
    std::int32_t m_generalGain = 0;
    std::int32_t m_filterType = 0;
    std::int32_t m_filter1 = 0;
    std::int32_t m_filter2 = 0;
    std::int32_t m_filter3 = 0;
    std::int32_t m_imageWidth = 0;
    std::int32_t m_imageHeight = 0;
    std::int32_t m_numSamples = 0;
    std::int32_t m_samplingFreq = 0;
    std::int32_t m_sensitivity = 0;
    std::int32_t m_reservedOA1 = 0;
    bool m_fadeInToSample = false;
    std::int32_t m_minMaxRange = 0;
    std::array<bool, 4> m_reservedFlags{};
    std::int32_t m_reservedOA2 = 0;
    std::int32_t m_reservedOA3 = 0;
    std::int32_t m_reservedOA4 = 0;
    std::int32_t m_soundVelocity = 0;
    URect m_reservedRect;
    UPoint m_origin;
    UPoint m_microns;
    // Millimetres.
    std::int32_t m_depthMm = 0;
    std::int32_t m_focusDepth = 0;
    std::int32_t m_focusHeight = 0;
    std::int32_t m_gain = 0;
    std::int32_t m_colorOpacity = 0;
    // 797 for the six-image layout, 16 for the split and quad ones; passed
    // on as 16 bits.
    std::int32_t m_layoutCode = 0;
};
