#include "Measurements/CEllipseArea.h"

#include "Measurements/EllipseWidth.h"
#include "Measurements/ImageToolDisplays.h"
#include "commonui/MouseCapture.h"
#include "foundation/kvzXMLNode.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/CursorPosition.h"

#include <algorithm>
#include <cmath>

int CEllipseArea::s_lastWidthY = -1;

namespace {

bool directPointing()
{
    return MouseCapture::GetInput() == eInputTouch;
}

double pixelDistance(const UPoint& a, const UPoint& b)
{
    return std::hypot(static_cast<double>(a.x - b.x), static_cast<double>(a.y - b.y));
}

} // namespace

CEllipseArea::CEllipseArea()
{
    m_renderer.SetGeometry(&m_geometry);
    m_renderer.CreatePens(m_color, m_color, RGB(0, 255, 0));
}

CWnd* CEllipseArea::zone() const
{
    return GetZoneHandle() ? CWnd::FromHandle(GetZoneHandle()) : nullptr;
}

void CEllipseArea::StartWidthMode()
{
    CWnd* window = zone();
    if (!window)
        return;
    SetCalMoving(-1);
    m_widthMode = true;
    if (!directPointing()) {
        const UPoint a = GetCaliperPt(0);
        const UPoint b = GetCaliperPt(1);
        POINT centre{(a.x + b.x) / 2, (a.y + b.y) / 2};
        window->ClientToScreen(&centre);
        platform::gui::setCursorPos(centre.x, centre.y);
    }
}

void CEllipseArea::Move(const UPoint& point)
{
    CWnd* window = zone();
    if (!window)
        return;
    CMeasurement::Move(point);
    if (GetCaliperCount() == 0) {
        AddCaliper(point);
        LockToCaliper(0);
    }
    if (GetCalMoving() == -1 && m_widthMode) {
        if (directPointing())
            m_geometry.SetWidth(EllipseWidth::FromPointer(GetCaliperPt(0), GetCaliperPt(1), point));
        else
            m_geometry.SetWidth(EllipseWidth::Step(m_geometry.m_halfWidth, s_lastWidthY, point, window));
        CalcValue();
        m_moveSignal(this);
    } else {
        s_lastWidthY = -1;
    }
    if (GetCalMoving() != -1)
        CalcValue();
}

void CEllipseArea::Trigger()
{
    const bool wasAdjusting = m_widthMode;
    m_widthMode = false;
    const std::size_t count = GetCaliperCount();
    if (GetCalMoving() == -1 && !wasAdjusting && count > 0) {
        LockToNearestCaliper();
    } else if (count == 0) {
        AddCaliper(GetCurrentPt());
        LockToCaliper(0);
    } else if (count == 1) {
        AddCaliper(GetCurrentPt());
        LockToCaliper(1);
    } else if (GetCalMoving() == -1) {
        LockToCaliper(0);
    } else if (GetCalMoving() == 0) {
        LockToCaliper(1);
    } else {
        StartWidthMode();
        m_ellipseDone = true;
    }
    CMeasurement::Trigger();
}

void CEllipseArea::Finish()
{
    m_widthMode = false;
    CMeasurement::Finish();
}

bool CEllipseArea::IsComplete() const
{
    return GetCaliperCount() >= 2 && m_ellipseDone;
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

void CEllipseArea::GetWidthHandles(UPoint& first, UPoint& second) const
{
    if (GetCaliperCount() < 2)
        return;
    EllipseWidth::Handles(GetCaliperPt(0), GetCaliperPt(1), m_geometry.m_halfWidth, first, second);
}

double CEllipseArea::GetNearestCaliperDistance(const UPoint& point) const
{
    double nearest = CMeasurement::GetNearestCaliperDistance(point);
    if (directPointing() && GetCaliperCount() >= 2) {
        UPoint first;
        UPoint second;
        GetWidthHandles(first, second);
        nearest = std::min({nearest, pixelDistance(point, first), pixelDistance(point, second)});
    }
    return nearest;
}

bool CEllipseArea::LockToNearestCaliper()
{
    if (!directPointing() || GetCaliperCount() < 2)
        return CMeasurement::LockToNearestCaliper();
    const UPoint current = GetCurrentPt();
    double nearest = 999999999.0;
    unsigned index = GetCaliperCount() - 1;
    for (unsigned i = 0; i < GetCaliperCount(); ++i) {
        const double distance = pixelDistance(GetCaliperPt(i), current);
        if (distance < nearest) {
            nearest = distance;
            index = i;
        }
    }
    UPoint first;
    UPoint second;
    GetWidthHandles(first, second);
    if (pixelDistance(first, current) < nearest || pixelDistance(second, current) < nearest) {
        StartWidthMode();
        return true;
    }
    return LockToCaliper(index);
}

void CEllipseArea::CalcValue()
{
    if (GetCaliperCount() < 2)
        return;
    m_geometry.SetAxis(GetCaliperPt(0), GetCaliperPt(1));
    m_geometry.Calculate();
    const double d1 = CalcDistance(GetCaliperPt(0), GetCaliperPt(1)).getValue();
    const Gdiplus::PointF c(m_geometry.m_otherAxisStart.x, m_geometry.m_otherAxisStart.y);
    const Gdiplus::PointF d(m_geometry.m_otherAxisEnd.x, m_geometry.m_otherAxisEnd.y);
    const double d2 = CalcDistance(c, d).getValue();
    const double pi = static_cast<double>(3.14159265358979323846f);
    Results results{
        {L"AR", CValue(pi * (d1 / 2) * (d2 / 2), CValue::UNIT_UM2)},
        {L"CIR", CValue(EllipseWidth::Circumference(d1, d2), CValue::UNIT_UM)},
        {L"SA", CValue(std::min(d1, d2), CValue::UNIT_UM)},
        {L"LA", CValue(std::max(d1, d2), CValue::UNIT_UM)},
    };
    SetMeasurement(results);
}

void CEllipseArea::Draw(CDC* dc, bool mask)
{
    if (GetCaliperCount() >= 2) {
        m_renderer.SelectPen(m_widthMode ? 2 : (GetCalMoving() != -1 ? 1 : 0));
        m_renderer.Draw(dc, mask);
        if (directPointing()) {
            UPoint first;
            UPoint second;
            GetWidthHandles(first, second);
            CCaliper handle;
            handle.Create(first, GetCaliperStyle());
            handle.SetHalfSize(true);
            handle.DrawCaliper(dc, mask, m_widthMode ? 1 : 0);
            handle.Move(second);
            handle.DrawCaliper(dc, mask, m_widthMode ? 1 : 0);
        }
    }
    CMeasurement::Draw(dc, mask);
}

void CEllipseArea::FillActionList(const kvzXMLNode& element) const
{
    if (!element.isValid() || !IsComplete())
        return;
    CMeasurement::FillActionList(element);
    kvzXMLNode parent = element;
    const float halfWidth = m_geometry.m_halfWidth;
    const int step = halfWidth < 50.0f ? 5 : -5;
    const int count = static_cast<int>(std::fabs(halfWidth - 50.0f) / 3 + 1.5);
    UPoint point = GetCaliperPt(GetCaliperCount() - 1);
    for (int i = 0; i < count; ++i) {
        point.y += step;
        kvzXMLNode move = parent.createElement(L"move", nullptr);
        move.setAttributeInt(L"x", point.x);
        move.setAttributeInt(L"y", point.y);
    }
    parent.createElement(L"trigger", nullptr);
}
