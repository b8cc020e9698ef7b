/*
 * Measures between calipers 0 and 1: their columns give TM, their rows give DST, and Slope is a
 * formula over those two results. CalcValue publishes all three in one call, while Draw shows the
 * connecting line and a guide for the caliper being moved.
 */
#include "Measurements/CTimeSlope.h"

#include <cstdlib>

CTimeSlope::CTimeSlope()
{
    m_drawLines = true;
}

void CTimeSlope::GetItems(std::vector<CToolItem>& items) const
{
    items.emplace_back(L"TM", CValue::UNIT_S, true);
    items.emplace_back(L"DST", CValue::UNIT_CM, true);
    items.emplace_back(L"Slope", CValue::UNIT_CM_S, true);
}

void CTimeSlope::GetDisplays(std::set<EDisplayType>& displays) const
{
    displays.insert(static_cast<EDisplayType>(1));
}

CValue CTimeSlope::CaliperTime() const
{
    return CValue(static_cast<double>(ColumnsToSeconds(GetCaliperPt(0).x - GetCaliperPt(1).x)), CValue::UNIT_S);
}

void CTimeSlope::CalcValue()
{
    // Without height the depth scale would be infinite.
    const int height = ClientHeight();
    if (height <= 0 || GetCaliperCount() < 2)
        return;
    // The absolute row distance makes DST independent of caliper order: rows 100 and 300 in a
    // height of 400 give 0.5, half of mvSV.
    const float share = static_cast<float>(std::abs(GetCaliperPt(0).y - GetCaliperPt(1).y)) / static_cast<float>(height);
    const CValue depth = CValue(static_cast<double>(GetVariable(mvSV)), CValue::UNIT_UM) *
                         CValue(static_cast<double>(share), CValue::UNIT_NONE);
    // Both operands are tagged in the units whose quotient is UNIT_UM_S, the unit given to the
    // formula below.
    const std::wstring slope = OwnTag(L"DST", CValue::UNIT_UM) + L" / " + OwnTag(L"TM", CValue::UNIT_S);
    Results results{
        {L"TM", CValueVariant(CaliperTime())},
        {L"DST", CValueVariant(depth)},
        {L"Slope", Formula(L"Slope", slope, CValue::UNIT_UM_S)},
    };
    SetMeasurement(results);
}

void CTimeSlope::Draw(CDC* dc, bool mask)
{
    if (!Zone())
        return;
    // -1 means no caliper is moving and must be excluded before the cast to unsigned.
    if (GetCalMoving() != -1)
        DrawColumnLine(dc, GetCaliperPt(static_cast<unsigned>(GetCalMoving())).x, mask);
    if (GetCaliperCount() > 1)
        DrawLine(dc, GetCaliperPt(0), GetCaliperPt(1), mask, 10, false, false);
    CMeasurement::Draw(dc, mask);
}
