#include "lumbo/LineGap.h"

#include <algorithm>

namespace lumbo {

namespace {

int lineGapRange(int lastCounter)
{
    return lastCounter > 0 ? std::min(lastCounter, 0xFFFF) + 1 : 0x10000;
}

} // namespace

int LineGap::Before(int counter, int lastCounter, int width)
{
    // The counter travels as a 16-bit word.
    counter &= 0xFFFF;
    const int range = lineGapRange(lastCounter);
    const int last = m_last;
    m_last = counter;
    if (last < 0 || counter == 0)
        return 0;
    const int lost = ((counter - last - 1) % range + range) % range;
    // More than half the counter's range ahead is a step back.
    if (lost >= range / 2)
        return 0;
    return std::clamp(lost, 0, std::max(width, 0));
}

void LineGap::Pass(int frames, int lastCounter)
{
    if (m_last >= 0 && frames > 0)
        m_last = (m_last + frames) % lineGapRange(lastCounter);
}

} // namespace lumbo
