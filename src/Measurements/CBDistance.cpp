/*
 * Measures between calipers 0 and 1 and renews the result while a caliper is being moved.
 */
#include "Measurements/CBDistance.h"

#include "Measurements/ImageToolDisplays.h"

void CBDistance::Move(const UPoint& point)
{
    CMeasurement::Move(point);
    // The base class handles the move first, so a caliper placed here is not moved by the same
    // call.
    if (GetCaliperCount() == 0)
        PlaceFirst(point);
    if (GetCalMoving() != -1 && GetCaliperCount() >= 2)
        CalcValue();
}

void CBDistance::Draw(CDC* dc, bool mask)
{
    for (std::size_t i = 1; i < GetCaliperCount(); i += 2)
        DrawLine(dc, GetCaliperPt(static_cast<unsigned>(i - 1)), GetCaliperPt(static_cast<unsigned>(i)), mask, 0, false, false);
    CMeasurement::Draw(dc, mask);
}

bool CBDistance::IsComplete() const
{
    // Two calipers on the same point do not count as finished.
    return GetCaliperCount() >= 2 && !(GetCaliperPt(0) == GetCaliperPt(1));
}

void CBDistance::GetItems(std::vector<CToolItem>& items) const
{
    items.emplace_back(L"DST", CValue::UNIT_MM, true);
}

void CBDistance::GetDisplays(std::set<EDisplayType>& displays) const
{
    InsertImageToolDisplays(displays);
}

void CBDistance::CalcValue()
{
    // Further calipers are drawn in pairs but never enter the result.
    if (GetCaliperCount() >= 2)
        SetMeasurement(L"DST", CalcDistance(GetCaliperPt(0), GetCaliperPt(1)));
}
