#include "Measurements/CMultiLineDistance.h"

#include "Measurements/ImageToolDisplays.h"

bool CMultiLineDistance::ManualFinish()
{
    return GetCalMoving() >= 0 && GetCalMoving() == static_cast<int>(GetCaliperCount()) - 1;
}

void CMultiLineDistance::Draw(CDC* dc, bool mask)
{
    for (unsigned i = 1; i < GetCaliperCount(); ++i)
        DrawLine(dc, GetCaliperPt(i - 1), GetCaliperPt(i), mask, 0, false, false);
    CMeasurement::Draw(dc, mask);
}

void CMultiLineDistance::Trigger()
{
    const int active = GetCalMoving();
    if (active == -1 && GetCaliperCount() >= 1) {
        LockToNearestCaliper();
    } else if (active != -1 && static_cast<unsigned>(active) + 1 < GetCaliperCount()) {
        LockToCaliper(static_cast<unsigned>(active) + 1);
    } else if (active != -1) {
        AddCaliper(GetCurrentPt());
        LockToCaliper(GetCaliperCount() - 1);
    }
    CMeasurement::Trigger();
}

void CMultiLineDistance::GetItems(std::vector<CToolItem>& items) const
{
    items.emplace_back(L"DST", CValue::UNIT_MM, true);
}

void CMultiLineDistance::GetDisplays(std::set<EDisplayType>& displays) const
{
    InsertImageToolDisplays(displays);
}

bool CMultiLineDistance::GoBack()
{
    const int active = GetCalMoving();
    if (GetCaliperCount() <= 1 || active < 0 || active >= static_cast<int>(GetCaliperCount()))
        return false;
    m_calipers.erase(m_calipers.begin() + active);
    if (!LockToCaliper(static_cast<unsigned>(active)))
        LockToCaliper(GetCaliperCount() - 1);
    CalcValue();
    return true;
}

void CMultiLineDistance::CalcValue()
{
    if (GetCaliperCount() < 2)
        return;
    CValue total(0.0, CValue::UNIT_UM);
    for (unsigned i = 1; i < GetCaliperCount(); ++i) {
        CValue segment = CalcDistance(GetCaliperPt(i - 1), GetCaliperPt(i));
        segment.convert(total.getUnit());
        total = CValue(total.getValue() + segment.getValue(), total.getUnit());
    }
    SetMeasurement(L"DST", total);
}
