#pragma once

#include "imgchain/prmsLogComp.h"
#include "sysutil/UGainCurve.h"

#include <cstdint>
#include <vector>

// RF-to-IQ demodulation, gain and compression of B-mode lines. The x-fields
// are the compound display's; other displays leave them 0. Depths are
// relative to the image top.
class prmsRFIQ {
public:
    prmsRFIQ();
    prmsRFIQ(const prmsRFIQ&);
    prmsRFIQ& operator=(const prmsRFIQ&);
    ~prmsRFIQ();

    bool operator==(const prmsRFIQ&) const = default;

    UGainCurve m_userTgc{0};
    std::int32_t m_generalGain = 0;
    std::int32_t m_tgcDigitalGainMin = 0;
    std::int32_t m_tgcDigitalGainRange = 0;
    std::int32_t m_userTgcSensitivity = 0;
    // Percent per depth point.
    std::vector<std::int32_t> m_autoGainCurve;
    // Gain in percent at the image top.
    std::int32_t m_gainRampStart = 100;
    std::int32_t m_gainRampDepth = 0;
    std::int32_t m_numRfSamples = 0;
    std::int32_t m_numSamples = 0;
    // The RF rate is 40 MHz shifted right by this.
    std::int32_t m_rfDecimation = 0;
    std::int32_t m_topFrequency = 0;
    std::int32_t m_cutoffFrequency = 0;
    std::int32_t m_bottomFrequency = 0;
    std::int32_t m_bottomFreqDepth = 0;
    prmsLogComp m_logComp;
    std::int32_t m_iqTapsPerSample = 1;
    std::int32_t m_iqFilterTapSize = 0;
    std::int32_t m_xTopFreq = 0;
    std::int32_t m_xBottomFreq = 0;
    prmsLogComp m_xLogComp;
    std::int32_t m_xWindowFactor = 0;
    std::int32_t m_xDigitalGain = 0;
    std::int32_t m_xZeroGainSamples = 0;
    std::vector<std::int32_t> m_focusBoundaries;
    std::int32_t m_focusBlendLength = 0;
    std::int32_t m_digitalGainOffset = 0;
    std::int32_t m_topFrequencyBase = 0;
    std::int32_t m_bottomFrequencyBase = 0;
    std::int32_t m_bottomFreqDepthBase = 0;
    std::int32_t m_blendDepthBase1 = 0;
    std::int32_t m_blendDepthBase2 = 0;
    std::int32_t m_blendPercentBase = 0;
    std::int32_t m_iqFastProcessing = 0;
    std::int32_t m_bxiqFastProcessing = 0;
    std::int32_t m_rfInterpolation = 0;
    std::vector<std::int32_t> m_reservedTable;
    std::int32_t m_reserved = 0;
};
