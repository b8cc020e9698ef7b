/*
 * Measures depth between two calipers: Move pins the column, CalcValue scales the row gap and
 * stores it, and Draw adds the guide lines.
 */
#include "Measurements/CMDistance.h"

#include <cstdlib>

CMDistance::CMDistance()
{
    // Runs after the base constructor has read the profile, so lines are on whatever the DrawLines
    // setting says.
    m_drawLines = true;
}

void CMDistance::Move(const UPoint& point)
{
    UPoint pinned = point;
    if (GetCaliperCount() >= 2)
        pinned.x = GetCaliperPt(0).x;
    CaliperPairTool::Move(pinned);
}

void CMDistance::GetItems(std::vector<CToolItem>& items) const
{
    items.emplace_back(L"DST", CValue::UNIT_MM, true);
}

void CMDistance::GetDisplays(std::set<EDisplayType>& displays) const
{
    displays.insert(static_cast<EDisplayType>(1));
}

void CMDistance::CalcValue()
{
    // Without height the depth scale would be infinite.
    const int height = ClientHeight();
    if (height <= 0 || GetCaliperCount() < 2)
        return;
    const float perPixel = static_cast<float>(GetVariable(mvSV)) / static_cast<float>(height);
    const CValue scale(static_cast<double>(perPixel), CValue::UNIT_UM);
    // The count carries no unit, so only the scale brings one in: 30000 over 600 rows is 50
    // microns, and 40 rows make 2000.
    const CValue rows(static_cast<double>(std::abs(GetCaliperPt(0).y - GetCaliperPt(1).y)), CValue::UNIT_NONE);
    SetMeasurement(L"DST", scale * rows);
}

void CMDistance::Draw(CDC* dc, bool mask)
{
    // The column guide shows only while caliper 0 is held.
    if (GetCalMoving() == 0)
        DrawColumnLine(dc, GetCaliperPt(0).x, mask);
    for (unsigned i = 1; i < GetCaliperCount(); i += 2)
        DrawLine(dc, GetCaliperPt(i - 1), GetCaliperPt(i), mask, 20, false, false);
    CMeasurement::Draw(dc, mask);
}
