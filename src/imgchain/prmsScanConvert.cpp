/*
 * Copies scan geometry from the variable type and turns its element-based rectangle into line
 * numbers and counts. GetNumLines builds on getImageRectLD, so both share the same rounding and
 * the same fallback for a null probe.
 */
#include "imgchain/prmsScanConvert.h"

#include "sysutil/KvzProbe.h"
#include "sysutil/UScanConvert.h"

namespace
{
constexpr int defaultElementCount = 128;
}

prmsScanConvert& prmsScanConvert::operator=(const UScanConvert& geometry)
{
    m_microns = geometry.microns;
    m_origin = geometry.origin;
    m_samplingFreq = geometry.samplingFrequency;
    m_lineDensity = geometry.lineDensity;
    m_deviationAngle = geometry.deviationAngle;
    m_extensionAngle = geometry.extensionAngle;
    m_soundVelocity = geometry.speedOfSound;
    m_imageRect = geometry.imageRect;
    return *this;
}

URect prmsScanConvert::getImageRectLD(const KvzProbe* probe) const
{
    const int elements = probe ? probe->m_numberOfElements : defaultElementCount;
    URect rect = m_imageRect;
    // Avoids dividing by zero; the rectangle then keeps its element numbers, and GetNumLines
    // counts those.
    if (elements == 0)
        return rect;
    const int density = m_lineDensity;
    // Multiplying first keeps the precision of the integer division: 256 * 127 / 128 is 254, while
    // 127 / 128 alone would be 0.
    rect.left = density * m_imageRect.left / elements;
    rect.right = density * m_imageRect.right / elements;
    // Makes up for the rounding at the right edge. With density 256, 128 elements and right 127,
    // 254 becomes 255, so a full-width image has 256 lines; at equal density and element count
    // nothing is added.
    if (rect.right < density - 1 && density != elements)
        ++rect.right;
    return rect;
}

int prmsScanConvert::GetNumLines(const KvzProbe* probe) const
{
    const URect rect = getImageRectLD(probe);
    const int lines = rect.right - rect.left + 1;
    if (m_rfInterpolation != 0)
        return lines * m_rfInterpolation * 2;
    return lines;
}

int prmsScanConvert::GetNumSamples() const
{
    return m_imageRect.bottom - m_imageRect.top;
}
