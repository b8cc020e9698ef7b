#pragma once

#include "sysutil/UPoint.h"
#include "sysutil/URect.h"

#include <cstdint>

class KvzProbe;
class UScanConvert;

// Geometry of one scan-converted image (B-mode, the colour box, anatomical M,
// contrast). Angles in thousandths of a degree, frequencies in Hz, the speed
// of sound in m/s; the image rectangle counts probe elements across and
// samples down.
class prmsScanConvert {
public:
    prmsScanConvert() = default;
    prmsScanConvert(const prmsScanConvert&) = default;
    prmsScanConvert& operator=(const prmsScanConvert&) = default;
    // Takes the geometry the variable type shares with this record; the RF
    // interpolation, downsampling and lateral filter stay as they are.
    prmsScanConvert& operator=(const UScanConvert& geometry);

    bool operator==(const prmsScanConvert&) const = default;

    // The image rectangle with left and right turned from elements into line
    // numbers (a null probe counts 128 elements).
    URect getImageRectLD(const KvzProbe* probe) const;
    // Lines of the image, both end lines counted; times twice the RF
    // interpolation factor when that is on.
    int GetNumLines(const KvzProbe* probe) const;
    // Samples from top to bottom, the bottom one not counted.
    int GetNumSamples() const;

    UPoint m_microns;
    UPoint m_origin;
    std::int32_t m_samplingFreq = 0;
    std::int32_t m_lineDensity = 0;
    std::int32_t m_deviationAngle = 0;
    std::int32_t m_extensionAngle = 0;
    std::int32_t m_soundVelocity = 1540;
    URect m_imageRect;
    std::int32_t m_rfInterpolation = 0;
    std::int32_t m_downsample = 0;
    std::int32_t m_lateralFilter = 0;
};
