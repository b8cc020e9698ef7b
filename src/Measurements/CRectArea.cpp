/*
 * Measures and draws an upright rectangle between two calipers. CalcValue copies the calipers into
 * m_geometry as corners, and the area, the circumference and the renderer all read them from
 * there. The corners may lie in any order, so each reader deals with negative differences itself.
 */
#include "Measurements/CRectArea.h"

#include "platform/gui/CWnd.h"

#include <cmath>

CRectArea::CRectArea()
{
    m_renderer.SetGeometry(&m_geometry);
    m_renderer.CreatePens(m_color, m_color, RGB(0, 255, 0));
}

void CRectArea::Move(const UPoint& point)
{
    if (!GetZoneHandle() || !CWnd::FromHandle(GetZoneHandle()))
        return;
    CBDistance::Move(point);
    // While only one caliper exists, CalcValue gives no result but collapses both corners onto it,
    // so the corners of an earlier rectangle do not linger.
    if (GetCaliperCount() == 1 && GetCalMoving() != -1)
        CalcValue();
}

void CRectArea::GetItems(std::vector<CToolItem>& items) const
{
    items.emplace_back(L"AR", CValue::UNIT_CM2, true);
    items.emplace_back(L"CIR", CValue::UNIT_MM, true);
}

void CRectArea::GetDisplays(std::set<EDisplayType>& displays) const
{
    // Not on the live 3D display.
    for (const int type : {0, 2, 4, 6, 7, 9})
        displays.insert(static_cast<EDisplayType>(type));
}

CValue CRectArea::CalcRectArea() const
{
    const double width = double(m_geometry.m_first.x - m_geometry.m_second.x) * GetVariable(mvMicronsX);
    const double height = double(m_geometry.m_first.y - m_geometry.m_second.y) * GetVariable(mvMicronsY);
    // Corners (10,50) and (40,10) at 100 µm a pixel give -3000 and 4000 µm, thus 12,000,000 µm² or
    // 0.12 cm².
    return CValue(std::fabs(height * width), CValue::UNIT_UM2);
}

CValue CRectArea::CalcRectCircumference() const
{
    const double width = 2.0 * GetVariable(mvMicronsX) * (m_geometry.m_first.x - m_geometry.m_second.x);
    const double height = 2.0 * GetVariable(mvMicronsY) * (m_geometry.m_first.y - m_geometry.m_second.y);
    // Each side loses its sign before the sum, since opposite signs would cancel: -6000 and 8000
    // µm must give 14,000, not 2000.
    return CValue(std::fabs(width) + std::fabs(height), CValue::UNIT_UM);
}

void CRectArea::CalcValue()
{
    if (GetCaliperCount() == 1) {
        m_geometry.SetCorners(GetCaliperPt(0), GetCaliperPt(0));
        return;
    }
    if (GetCaliperCount() < 2)
        return;
    m_geometry.SetCorners(GetCaliperPt(0), GetCaliperPt(1));
    m_geometry.Calculate();
    Results results{{L"AR", CValueVariant(CalcRectArea())}, {L"CIR", CValueVariant(CalcRectCircumference())}};
    SetMeasurement(results);
}

void CRectArea::Draw(CDC* dc, bool mask)
{
    // A pen must be selected before drawing, as CreatePens leaves none current.
    if (GetCaliperCount() >= 2) {
        m_renderer.SelectPen(GetCalMoving() != -1 ? 1 : 0);
        m_renderer.Draw(dc, mask);
    }
    CMeasurement::Draw(dc, mask);
}
