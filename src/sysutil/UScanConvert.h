#pragma once

#include "sysutil/UPoint.h"
#include "sysutil/URect.h"

#include <cstdint>
#include <string>

// The geometry of one scan-converted image. Angles are in thousandths of a
// degree, the speed of sound in m/s, the sampling frequency in Hz; imageRect
// counts elements horizontally and samples vertically.
class UScanConvert {
public:
    UScanConvert();
    UScanConvert(const UScanConvert& other);
    explicit UScanConvert(const std::wstring& text);

    UScanConvert& operator=(const UScanConvert& other);
    bool operator==(const UScanConvert& other) const;
    bool operator!=(const UScanConvert& other) const;

    std::wstring ToString() const;

    UPoint microns;
    UPoint origin;
    std::int32_t samplingFrequency;
    std::int32_t lineDensity;
    std::int32_t deviationAngle;
    std::int32_t extensionAngle;
    std::int32_t speedOfSound;
    URect imageRect;
};
