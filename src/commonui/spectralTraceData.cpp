#include "commonui/spectralTraceData.h"

void spectralTraceData::close()
{
    m_sets.fill(nullptr);
    m_currentLine = nullptr;
    m_frozenLine = nullptr;
    m_setSize = 0;
}

void spectralTraceData::setData(std::array<unsigned char*, TRACE_COUNT> sets, int size)
{
    m_sets = sets;
    m_setSize = size;
}

unsigned char* spectralTraceData::getDataSet(eTraceType type) const
{
    const int index = static_cast<int>(type);
    if (index < 0 || index >= static_cast<int>(m_sets.size()))
        return nullptr;
    return m_sets[static_cast<std::size_t>(index)];
}

int spectralTraceData::getCurrentLine() const
{
    if (m_frozenLine)
        return *m_frozenLine;
    if (m_currentLine)
        return *m_currentLine;
    return 0;
}
