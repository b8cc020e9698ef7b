/*
 * Publishes the length of the traced path as DST, leaving out the segment that would close it;
 * without trace points no value is set.
 */
#include "Measurements/CCurvedDistance.h"

void CCurvedDistance::GetItems(std::vector<CToolItem>& items) const
{
    items.emplace_back(L"DST", CValue::UNIT_MM, true);
}

void CCurvedDistance::CalcValue()
{
    if (!m_tracePoints.empty())
        SetMeasurement(L"DST", CalcCircumference(TracePolygon(), false));
}
