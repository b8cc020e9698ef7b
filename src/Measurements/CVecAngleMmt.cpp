/*
 * Turns the row of the held caliper into an angle and publishes it under that caliper's name. Once
 * both calipers exist, a formula over the two results supplies their difference.
 */
#include "Measurements/CVecAngleMmt.h"

#include "commonui/CDopplerScaling.h"

void CVecAngleMmt::GetItems(std::vector<CToolItem>& items) const
{
    for (const wchar_t* name : {L"ANGLE1", L"ANGLE2", L"DIFF"})
        items.emplace_back(name, CValue::UNIT_DEG, true);
}

void CVecAngleMmt::GetDisplays(std::set<EDisplayType>& displays) const
{
    displays.insert(static_cast<EDisplayType>(10));
}

void CVecAngleMmt::CalcValue()
{
    // No display height yet: the angle scale would be infinite.
    if (CDopplerScaling::GetPWDisplayHeight() == 0)
        return;
    const float perPixel = static_cast<float>(CDopplerScaling::GetVecAnglePerPixel());
    const float height = static_cast<float>(CDopplerScaling::GetPWDisplayHeight());
    const int active = GetCalMoving();
    const float row = static_cast<float>(GetCaliperPt(static_cast<unsigned>(active)).y);
    // Rows count downwards, hence height minus row. With a height of 360 and 1 degree per pixel,
    // row 0 gives 180, row 90 gives 90 and row 360 gives -180.
    const CValue angle(static_cast<double>((height - row) * perPixel) - 180.0, CValue::UNIT_DEG);

    Results results{{active == 0 ? L"ANGLE1" : L"ANGLE2", CValueVariant(angle)}};
    if (GetCaliperCount() < 2) {
        // A difference needs both angles, so none may remain while one caliper is missing.
        DeleteMeasurement(L"DIFF");
    } else {
        const std::wstring first = OwnTag(GetToolItem(L"ANGLE1").getName(), CValue::UNIT_NONE);
        const std::wstring second = OwnTag(GetToolItem(L"ANGLE2").getName(), CValue::UNIT_NONE);
        results.emplace_back(L"DIFF", Formula(L"DIFF", L"abs(" + first + L" - " + second + L")", CValue::UNIT_DEG));
    }
    SetMeasurement(results);
}
