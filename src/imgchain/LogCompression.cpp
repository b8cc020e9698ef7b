#include "imgchain/LogCompression.h"

#include <algorithm>
#include <cmath>

void LogCompression::SetLogCompParams(const prmsLogComp& params)
{
    prmsLogComp held;
    GetLogCompParams(held);
    if (held == params)
        return;
    m_outputPivot = params.m_outputPivot;
    m_dynRange2 = params.m_dynRange2;
    m_dynRange1 = params.m_dynRange1;
    m_rejectLevel = params.m_rejectLevel;
    m_dirty = 1;
}

void LogCompression::GetLogCompParams(prmsLogComp& params) const
{
    params.m_outputPivot = m_outputPivot;
    params.m_dynRange2 = m_dynRange2;
    params.m_dynRange1 = m_dynRange1;
    params.m_rejectLevel = m_rejectLevel;
}

void LogCompression::Calculate()
{
    // A failed allocation stays dirty, so the next call tries again.
    if (m_dirty && CalcLogComp())
        m_dirty = 0;
}

bool LogCompression::CalcLogComp()
{
    auto* table = static_cast<std::uint8_t*>(m_table.Alloc(static_cast<unsigned>(GetTableSize()), 0));
    if (!table)
        return false;
    for (int i = 0; i < GetTableSize(); ++i) {
        const double above = 20.0 * std::log10(i + 1.0) - m_rejectLevel;
        // Without a dynamic range the ramp narrows to a step at the reject
        // level (the default records carry a range of 0).
        if (m_dynRange1 <= 0) {
            table[i] = above > 0 ? 255 : 0;
            continue;
        }
        const double level = std::clamp(above / m_dynRange1, 0.0, 1.0);
        table[i] = static_cast<std::uint8_t>(level * 255);
    }
    return true;
}
