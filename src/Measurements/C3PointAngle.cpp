/*
 * Draws and measures the angle at the second of three calipers, and withdraws the result while one
 * is missing.
 */
#include "Measurements/C3PointAngle.h"

#include "Measurements/ImageToolDisplays.h"

C3PointAngle::C3PointAngle() : CAngleMeasurement(3) {}

void C3PointAngle::Draw(CDC* dc, bool mask)
{
    for (unsigned int i = 1; i < GetCaliperCount() && i < 3; ++i)
        DrawLine(dc, GetCaliperPt(i - 1), GetCaliperPt(i), mask, 0, false, false);
    CMeasurement::Draw(dc, mask);
}

void C3PointAngle::GetItems(std::vector<CToolItem>& items) const
{
    items.emplace_back(L"THE", CValue::UNIT_DEG, true);
}

void C3PointAngle::GetDisplays(std::set<EDisplayType>& displays) const
{
    InsertImageToolDisplays(displays);
}

bool C3PointAngle::IsComplete() const
{
    return GetCaliperCount() >= 3;
}

void C3PointAngle::CalcValue()
{
    if (GetCaliperCount() < 3) {
        DeleteMeasurement(L"THE");
        return;
    }
    // Both lines end at caliper 1, so their directions differ by the angle between the arms.
    // Calipers at (0, 0), (5, 0) and (10, 0) give 180; obtuse angles are not folded.
    SetMeasurement(L"THE", CalcAngle(GetCaliperPt(0), GetCaliperPt(1), GetCaliperPt(2), GetCaliperPt(1)));
}

const char* C3PointAngle::GetToolStringID() const
{
    return "mmt.name.3pointangle";
}
