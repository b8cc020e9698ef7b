#include "lumbo-image/session/TimeStrip.h"

namespace lumbo_image {

Strip grabStrip(int display)
{
    Strip strip;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int before = lumboGetLinePosition(display);
        strip.image = grabRgb(display);
        strip.newest = lumboGetLinePosition(display);
        if (before == strip.newest)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return strip;
}

bool Sweep::done()
{
    const int position = lumboGetLinePosition(m_display);
    if (position < 0 || m_width <= 0)
        return false;
    if (m_last >= 0)
        m_advanced += (position - m_last + m_width) % m_width;
    m_last = position;
    // A column more than the strip, so that the oldest column is new too.
    return m_advanced > m_width;
}

} // namespace lumbo_image
