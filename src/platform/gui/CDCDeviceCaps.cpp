/*
 * Derives pixels per inch from the target image's resolution, with a fixed screen value as
 * fallback.
 */
#include "platform/gui/CDC.h"

#include <cmath>

int CDC::GetDeviceCaps(int index) const
{
    constexpr double kMetresPerInch = 0.0254;
    constexpr int kScreenPixelsPerInch = 96;
    if (index != LOGPIXELSX && index != LOGPIXELSY)
        return 0;
    if (!m_image)
        return kScreenPixelsPerInch;
    const int dotsPerMetre = index == LOGPIXELSX ? m_image->dotsPerMeterX() : m_image->dotsPerMeterY();
    if (dotsPerMetre <= 0)
        return kScreenPixelsPerInch;
    // For example, 3780 dots per metre give 96.012, rounded to 96.
    return static_cast<int>(std::lround(dotsPerMetre * kMetresPerInch));
}
