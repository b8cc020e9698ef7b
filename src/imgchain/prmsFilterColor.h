/*
 * Groups the colour filter settings into one value that is copied and compared as a whole. The
 * class checks no ranges: it stores what is assigned to its public fields.
 */
#pragma once

#include <cstdint>

// Colour Doppler filters and gains.
class prmsFilterColor {
public:
    prmsFilterColor() = default;
    prmsFilterColor(const prmsFilterColor&) = default;
    prmsFilterColor& operator=(const prmsFilterColor&) = default;

    // Compares the fields in declaration order and stops at the first difference; the order of the
    // members affects the cost, not the result.
    bool operator==(const prmsFilterColor&) const = default;

    std::int32_t m_persistence = 0;
    std::int32_t m_edgeSmooth = 0;
    std::int32_t m_median = 0;
    std::int32_t m_medianParam = 0;
    std::int32_t m_blur = 0;
    std::int32_t m_stickFilterSize = 0;
    std::int32_t m_stickResultSize = 0;
    std::int32_t m_priority = 0;
    std::int32_t m_threshold = 0;
    std::int32_t m_stickMethod = 0;
    std::int32_t m_asrSmoothLevel = 0;
    std::int32_t m_asrLineStrength = 0;
    std::int32_t m_asrWeight = 0;
    std::int32_t m_asrContrast = 0;
    std::int32_t m_asrLpCut = 0;
    std::int32_t m_asrThresh = 0;
    std::int32_t m_powerAsrSmoothLevel = 0;
    std::int32_t m_powerAsrLineStrength = 0;
    std::int32_t m_powerAsrWeight = 0;
    std::int32_t m_powerAsrContrast = 0;
    std::int32_t m_powerAsrLpCut = 0;
    std::int32_t m_powerAsrThresh = 0;
    std::int32_t m_powerAsrWeightColor = 0;
    std::int32_t m_postAsrLpCutPower = 0;
    // Starts at 1, as do m_preScanFilter and m_flashSuppress, while the other fields start at 0;
    // clearing a set to zeros therefore does not give the default one.
    std::int32_t m_postScanAsr = 1;
    std::int32_t m_fastProcessing = 0;
    std::int32_t m_preScanFilter = 1;
    std::int32_t m_flashSuppress = 1;
    std::int32_t m_dopplerGain = 0;
    std::int32_t m_digitalGainMin = 0;
    std::int32_t m_digitalGainRange = 0;
};
