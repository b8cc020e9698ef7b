/*
 * Measures an ellipse from two calipers on one axis and an adjustable width across it. CalcValue
 * brings the geometry up to date from the calipers, then takes both axes from its end points; the
 * renderer draws from the same geometry object.
 */
#include "Measurements/CEllipseArea.h"

#include "Measurements/ImageToolDisplays.h"

int CEllipseArea::s_lastWidthY = -1;

CEllipseArea::CEllipseArea()
{
    // The renderer keeps a pointer to the member, so later changes of the geometry need no further
    // call.
    m_renderer.SetGeometry(&m_geometry);
    m_renderer.CreatePens(m_color, m_color, RGB(0, 255, 0));
}

void CEllipseArea::GetItems(std::vector<CToolItem>& items) const
{
    items.emplace_back(L"AR", CValue::UNIT_CM2, true);
    items.emplace_back(L"CIR", CValue::UNIT_MM, true);
    items.emplace_back(L"SA", CValue::UNIT_MM, true);
    items.emplace_back(L"LA", CValue::UNIT_MM, true);
}

void CEllipseArea::GetDisplays(std::set<EDisplayType>& displays) const
{
    InsertImageToolDisplays(displays);
}

void CEllipseArea::CalcValue()
{
    if (GetCaliperCount() < 2)
        return;
    m_geometry.SetAxis(GetCaliperPt(0), GetCaliperPt(1));
    // Must follow SetAxis and precede the reading of the other axis's end points below.
    m_geometry.Calculate();
    const double d1 = CalcDistance(GetCaliperPt(0), GetCaliperPt(1)).getValue();
    const Gdiplus::PointF c(m_geometry.m_otherAxisStart.x, m_geometry.m_otherAxisStart.y);
    const Gdiplus::PointF d(m_geometry.m_otherAxisEnd.x, m_geometry.m_otherAxisEnd.y);
    // Both axes go through CalcDistance, which puts them in the same unit for the formulas.
    const double d2 = CalcDistance(c, d).getValue();
    // π as the single-precision constant that stored results were made with.
    const double pi = static_cast<double>(3.14159265358979323846f);
    // The width may exceed the measured axis, so SA and LA are sorted: 20000 along and 30000
    // across give SA 20000 and LA 30000.
    Results results{
        {L"AR", CValue(pi * (d1 / 2) * (d2 / 2), CValue::UNIT_UM2)},
        {L"CIR", CValue(EllipseWidth::Circumference(d1, d2), CValue::UNIT_UM)},
        {L"SA", CValue(std::min(d1, d2), CValue::UNIT_UM)},
        {L"LA", CValue(std::max(d1, d2), CValue::UNIT_UM)},
    };
    SetMeasurement(results);
}
