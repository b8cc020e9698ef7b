/*
 * Measures the polygon spanned by the calipers: each CalcValue rebuilds the vertex list in caliper
 * order and stores its area and circumference.
 */
#include "Measurements/CPointsArea.h"

#include "Measurements/ImageToolDisplays.h"

void CPointsArea::Move(const UPoint& point)
{
    MovePlacingFirstCaliper(point);
}

void CPointsArea::GetItems(std::vector<CToolItem>& items) const
{
    // Only "AR" begins with A and gets the area unit; the other three are lengths.
    for (const wchar_t* name : {L"AR", L"CIR", L"SA", L"LA"})
        items.emplace_back(name, name[0] == L'A' ? CValue::UNIT_CM2 : CValue::UNIT_MM, true);
}

void CPointsArea::GetDisplays(std::set<EDisplayType>& displays) const
{
    InsertImageToolDisplays(displays);
}

void CPointsArea::CalcValue()
{
    // Two points enclose nothing, so no result is written yet.
    if (GetCaliperCount() < 3)
        return;
    std::vector<UPoint> vertices;
    for (unsigned i = 0; i < GetCaliperCount(); ++i)
        vertices.push_back(GetCaliperPt(i));
    Results results{
        {L"AR", CValueVariant(CalcArea(vertices))},
        {L"CIR", CValueVariant(CalcCircumference(vertices, true))},
    };
    SetMeasurement(results);
}
