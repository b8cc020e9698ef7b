/*
 * Marks a focus band by its two edges and switches its lines on and off. UpdateZone copies flip,
 * depth, height and switch into members, and drawing works from those copies, so a changed
 * variable shows after the next update. FocusRows turns the depths into client rows and fails on a
 * zero vertical scale, which ends DrawItems before anything divides by it. Draw and DrawMask share
 * DrawItems, so both put the markers in the same place.
 */
#include "Zones/CZoneOAFocus.h"

#include "Zones/ZoneFigure.h"
#include "actions/ActionState.h"
#include "commonui/MouseCapture.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CPen.h"
#include "sysutil/VariableUtility.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr EVarAccess kOAFocusReadWrite = static_cast<EVarAccess>(-1);
constexpr ActionStateType kOAFocusCheck = ActionStateType(1);
constexpr ActionStateType kOAFocusEnable = ActionStateType(3);

} // namespace

CZoneOAFocus::CZoneOAFocus(const ZoneInfo& info) : CZoneOnDisplay(info)
{
    MouseCapture::Register(this);
}

void CZoneOAFocus::GetVariablesToAssign(std::vector<varAssignments>& list)
{
    CZoneOnDisplay::GetVariablesToAssign(list);
    for (const char* id : {"OA Focus Depth", "OA Focus Height", "OA Focus On Off", "Image Flip"})
        VariableUtility::AddAssignment(list, id, VARTYPE_INTEGER, kOAFocusReadWrite);
}

void CZoneOAFocus::UpdateZone(bool force)
{
    CZoneOnDisplay::UpdateZone(force);
    m_flip = GetIntVariable("Image Flip", 0, 0, nullptr, nullptr);
    m_focusDepth = GetIntVariable("OA Focus Depth", 10000, 10000, nullptr, nullptr);
    m_focusHeight = GetIntVariable("OA Focus Height", 10000, 10000, nullptr, nullptr);
    m_focusOn = GetIntVariable("OA Focus On Off", 0, 0, nullptr, nullptr);
    ActionState::Signal(ActionStateInfo(m_info.name, kOAFocusEnable), m_focusOn != 0 ? 1 : 0);
    ActionState::Signal(ActionStateInfo(m_info.name, kOAFocusCheck), m_focusOn);
}

void CZoneOAFocus::DoAction(int code, long)
{
    if (!ZoneActivable() || code != 0)
        return;
    // Any non-zero state switches to 0. m_focusOn itself changes only at the next UpdateZone.
    UpdateVariable("OA Focus On Off", m_focusOn == 0 ? 1 : 0, nullptr);
}

// The band reaches half its height to either side of the depth: with depth 20000, height 10000 and
// a scale of 100 this is 15000 / 100 = 150, and LowerFocusPixels gives 250.
int CZoneOAFocus::UpperFocusPixels() const
{
    return sysutil::RoundDivide(m_focusDepth - m_focusHeight / 2, m_microns.y);
}

int CZoneOAFocus::LowerFocusPixels() const
{
    return sysutil::RoundDivide(m_focusDepth + m_focusHeight / 2, m_microns.y);
}

int CZoneOAFocus::ToRow(int pixels) const
{
    const int row = m_origin.y + pixels;
    // Bit 2 mirrors the row in the client height: row 170 of 600 becomes 430. The mirrored upper
    // row then lies below the lower one.
    return (m_flip & 2) ? m_clientRect.Height() - row : row;
}

bool CZoneOAFocus::FocusRows(int& upper, int& lower) const
{
    if (m_microns.y == 0)
        return false;
    upper = ToRow(UpperFocusPixels());
    lower = ToRow(LowerFocusPixels());
    return true;
}

void CZoneOAFocus::Draw(CDC* dc)
{
    DrawItems(dc, false);
}

void CZoneOAFocus::DrawMask(CDC* dc)
{
    dc->FillSolidRect(m_clientRect, RGB(255, 255, 255));
    DrawItems(dc, true);
}

void CZoneOAFocus::DrawItems(CDC* dc, bool mask)
{
    int upper = 0;
    int lower = 0;
    if (!FocusRows(upper, lower))
        return;
    DrawFocusMarker(dc, upper, mask);
    DrawFocusMarker(dc, lower, mask);
    if (m_focusOn != 0)
        DrawHorizontalLines(dc, upper, lower);
}

void CZoneOAFocus::DrawFocusMarker(CDC* dc, int y, bool mask)
{
    const auto ink = [mask](COLORREF colour) { return mask ? RGB(0, 0, 0) : colour; };
    DrawZoneFigure(dc, {POINT{10, y}, POINT{0, y - 4}, POINT{3, y}, POINT{0, y + 4}}, ink(kArrowFill),
                   ink(kArrowFirstEdge), ink(kArrowSecondEdge));
}

void CZoneOAFocus::DrawHorizontalLines(CDC* dc, int upper, int lower)
{
    const auto edge = [this](int position) {
        return sysutil::GetPixelCoordinates(position, 0, m_origin, m_microns, m_bSamplingFreq, m_bDeviationAngle, 0,
                                            m_probe, m_soundVelocity, m_hdZoomOffset, m_clientRect.Width(),
                                            m_clientRect.Height(), m_flip);
    };
    const UPoint left = edge(m_bImageRect.left);
    const UPoint right = edge(m_bImageRect.right);
    // A flipped image can put the right edge left of the left one, hence the minimum and the
    // absolute width.
    const int x0 = std::min(left.x, right.x);
    const int width = std::abs(right.x - left.x);
    // One dot every 1000 units of the scale: at 100 per pixel that is every 10 pixels. The
    // position stays fractional and is rounded only per dot, so rounding does not add up along the
    // line.
    const double step = 1000.0 / m_microns.y;
    // A scale running upwards would never reach the line's end.
    if (step <= 0.0)
        return;
    CPen pen(PS_SOLID, 3, kDotColour);
    CPen* previous = dc->SelectObject(&pen);
    for (double d = 0.0; d <= width; d += step) {
        const int x = x0 + sysutil::round(d);
        for (int y : {upper, lower})
            dc->Ellipse(CRect(x, y, x + 1, y + 1));
    }
    // The local pen has to leave the device context before it is destroyed.
    dc->SelectObject(previous);
}
