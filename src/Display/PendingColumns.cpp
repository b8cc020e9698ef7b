/*
 * Tracks finished sweep columns as one run on a ring and copies them to the pixels in at most two
 * pieces.
 */
#include "Display/PendingColumns.h"

#include "Display/SweepColumns.h"

#include <algorithm>

bool PendingColumns::AddOther(int x, int width)
{
    if (x < 0 || x >= width)
        return true;
    // A run of another width must be written out before the ring can change size.
    if (m_count == 0 || width != m_width) {
        if (m_count > 0)
            return false;
        m_first = x;
        m_count = 1;
        m_width = width;
        return true;
    }
    // With width 100 and a run of 5 from 98, column 3 has offset 5 and extends the run, while
    // column 1 has offset 3 and is already in it.
    const int offset = (x - m_first + width) % width;
    if (offset < m_count)
        return true;
    if (offset != m_count)
        return false;
    ++m_count;
    return true;
}

bool PendingColumns::Meets(int x, int n) const
{
    if (m_count == 0 || n <= 0)
        return false;
    if (n >= m_width)
        return true;
    const int offset = ((x - m_first) % m_width + m_width) % m_width;
    // The second test catches a span that starts after the run and comes round to its first
    // column.
    return offset < m_count || offset + n > m_width;
}

template <typename Copy>
void PendingColumns::WriteRun(Copy copy)
{
    if (m_count == 0)
        return;
    // A run of 5 from 98 on a ring of 100 ends at 103: columns 98 to 99, then 0 to 2.
    const int end = m_first + m_count;
    copy(m_first, std::min(end, m_width));
    if (end > m_width)
        copy(0, end - m_width);
    m_count = 0;
}

void PendingColumns::Write(SweepColumns& pixels, const std::uint8_t* image, const std::int32_t* table)
{
    WriteRun([&](int first, int end) { pixels.CopyColumns(image, table, first, end); });
}

void PendingColumns::Write(SweepColumns& pixels, const std::int32_t* staged)
{
    WriteRun([&](int first, int end) { pixels.CopyStagedColumns(staged, first, end); });
}
