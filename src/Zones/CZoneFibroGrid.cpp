/*
 * Fills the zone with parallel tilted lines: UpdateZone reads the angle, and Draw and DrawMask
 * share DrawGrid, the mask in black after a white fill.
 */
#include "Zones/CZoneFibroGrid.h"

#include "platform/gui/CDC.h"
#include "platform/gui/CPen.h"
#include "sysutil/VariableUtility.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kFibroSpacing = 20.0;

} // namespace

CZoneFibroGrid::CZoneFibroGrid(const ZoneInfo& info) : CZone(info)
{
}

void CZoneFibroGrid::GetVariablesToAssign(std::vector<varAssignments>& list)
{
    CZone::GetVariablesToAssign(list);
    VariableUtility::AddAssignment(list, "Fibro Angle", VARTYPE_INTEGER, ACCESS_READ);
}

void CZoneFibroGrid::UpdateZone(bool force)
{
    CZone::UpdateZone(force);
    m_angle = GetIntVariable("Fibro Angle", -1, -1, nullptr, nullptr);
}

void CZoneFibroGrid::DrawGrid(CDC* dc, COLORREF colour) const
{
    const double a = -m_angle * std::numbers::pi / 180000.0;
    // At 90 degrees or more the lines would never cross the zone.
    if (std::cos(a) <= 0.0)
        return;
    const int step = static_cast<int>(std::lround(kFibroSpacing / std::cos(a)));
    const CRect& r = m_clientRect;
    const int shift = static_cast<int>(std::lround(std::tan(a) * (r.top - r.bottom)));
    const int limit = shift < 0 ? r.right - shift : r.right;
    CPen pen(PS_DOT, 1, colour);
    CPen* previous = dc->SelectObject(&pen);
    // The range is widened by the shift so that the corners are covered too: 45 degrees over a
    // height of 400 gives a shift of 400, and x starts 400 pixels left of the zone.
    for (int x = std::min(r.left, r.left - shift); x <= limit; x += step) {
        dc->MoveTo(x, r.top);
        dc->LineTo(x + shift, r.bottom);
    }
    dc->SelectObject(previous);
}

void CZoneFibroGrid::Draw(CDC* dc)
{
    DrawGrid(dc, RGB(128, 128, 128));
}

void CZoneFibroGrid::DrawMask(CDC* dc)
{
    dc->FillSolidRect(m_clientRect, RGB(255, 255, 255));
    DrawGrid(dc, RGB(0, 0, 0));
}
