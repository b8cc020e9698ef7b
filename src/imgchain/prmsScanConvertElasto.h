#pragma once

#include "imgchain/prmsScanConvert.h"

#include <cstdint>

// The elastography display's geometry: the scan geometry plus the RF sample
// count the elastography library works on (its top and bottom already in RF
// samples).
class prmsScanConvertElasto : public prmsScanConvert {
public:
    prmsScanConvertElasto() = default;
    prmsScanConvertElasto(const prmsScanConvertElasto&) = default;
    prmsScanConvertElasto& operator=(const prmsScanConvertElasto&) = default;
    prmsScanConvertElasto& operator=(const UScanConvert& geometry)
    {
        prmsScanConvert::operator=(geometry);
        return *this;
    }

    bool operator==(const prmsScanConvertElasto&) const = default;

    std::int32_t m_numSamples = 0;
};
