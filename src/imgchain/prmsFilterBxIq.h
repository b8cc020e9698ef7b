#pragma once

#include "imgchain/prmsFilterB.h"

#include <array>
#include <cstdint>
#include <string>

// The compound filter chain: the whole B filter chain plus the compounding
// method and the per-angle speckle filter and gain settings.
class prmsFilterBxIq : public prmsFilterB {
public:
    prmsFilterBxIq();
    prmsFilterBxIq(const prmsFilterBxIq&);
    prmsFilterBxIq& operator=(const prmsFilterBxIq&);
    ~prmsFilterBxIq();

    bool operator==(const prmsFilterBxIq&) const = default;

    std::int32_t m_compoundMethod = 0;
    std::wstring m_compoundLevel;
    std::int32_t m_axialSearch = 1;
    std::int32_t m_lateralSearch = 1;
    std::array<std::int32_t, 5> m_asrLineStrengthN{};
    std::array<std::int32_t, 5> m_asrSmoothLevelN{};
    std::array<std::int32_t, 5> m_asrWeightN{};
    std::int32_t m_xLineDensity1 = 0;
    std::int32_t m_xLineDensity2 = 0;
    std::int32_t m_cvSettingIndex = 0;
    std::int32_t m_cvSettingGopIndex = 0;
    std::int32_t m_flagNeedle = 0;
    std::int32_t m_needleGammaThres = 0;
    std::array<std::int32_t, 5> m_frameGain{};
    std::array<std::int32_t, 4> m_reservedBx{};
};
