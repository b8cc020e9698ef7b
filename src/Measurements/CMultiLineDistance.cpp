/*
 * Measures an open polyline: caliper points are gathered in order and their segments summed once
 * two or more exist.
 */
#include "Measurements/CMultiLineDistance.h"

void CMultiLineDistance::GetItems(std::vector<CToolItem>& items) const
{
    items.emplace_back(L"DST", CValue::UNIT_MM, true);
}

void CMultiLineDistance::CalcValue()
{
    if (GetCaliperCount() < 2)
        return;
    std::vector<UPoint> vertices;
    for (unsigned i = 0; i < GetCaliperCount(); ++i)
        vertices.push_back(GetCaliperPt(i));
    SetMeasurement(L"DST", CalcCircumference(vertices, false));
}
