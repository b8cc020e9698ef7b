#pragma once

#include "imgchain/prmsScanConvert.h"

#include <array>
#include <cstdint>

// The scan geometry of a spatially compounded image: the centre image's
// geometry plus the steering angles and their line densities.
class prmsScanConvertBxIq : public prmsScanConvert {
public:
    prmsScanConvertBxIq() = default;
    prmsScanConvertBxIq(const prmsScanConvertBxIq&) = default;
    prmsScanConvertBxIq& operator=(const prmsScanConvertBxIq&) = default;
    prmsScanConvertBxIq& operator=(const UScanConvert& geometry)
    {
        prmsScanConvert::operator=(geometry);
        return *this;
    }

    bool operator==(const prmsScanConvertBxIq&) const = default;

    std::int32_t m_numAngles = 0;
    std::int32_t m_numSideFrames = 0;
    std::array<std::int32_t, 4> m_angles{};
    std::array<std::int32_t, 3> m_newAngles{};
    std::int32_t m_xLineDensity1 = 0;
    std::int32_t m_xLineDensity2 = 0;
    std::int32_t m_steerSide = 0;
    // RF samples of one compound line, the focus-blend overlaps included.
    std::int32_t m_totalRfSamples = 0;
};
