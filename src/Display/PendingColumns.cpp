#include "Display/PendingColumns.h"

#include "Display/SweepColumns.h"

#include <algorithm>

bool PendingColumns::Add(int x, int width)
{
    if (x < 0 || x >= width)
        return true;
    if (m_count == 0 || width != m_width) {
        if (m_count > 0)
            return false;
        m_first = x;
        m_count = 1;
        m_width = width;
        return true;
    }
    const int offset = (x - m_first + width) % width;
    if (offset < m_count)
        return true;
    if (offset != m_count)
        return false;
    ++m_count;
    return true;
}

void PendingColumns::Write(SweepColumns& pixels, const std::uint8_t* image, const std::int32_t* table)
{
    if (m_count == 0)
        return;
    const int end = m_first + m_count;
    pixels.CopyColumns(image, table, m_first, std::min(end, m_width));
    if (end > m_width)
        pixels.CopyColumns(image, table, 0, end - m_width);
    m_count = 0;
}
