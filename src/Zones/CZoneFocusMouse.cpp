/*
 * Turns pointer input over the image into a pan of the zoomed picture, a change of the steering
 * angle or a change of the focus count. HitTest decides which points the zone takes,
 * GetLockPosition picks pan or steer when the pointer is locked, and MouseChangeVariableValue
 * sends later moves to PanBy or SteerTo by that mode. Steering redraws at once but leaves the
 * final update to a short timer, so a drag doesn't trigger it at every step. Mouse and other input
 * differ throughout: the mouse cursor is moved and clipped, while other input is taken where it
 * lands.
 */
#include "Zones/CZoneFocus.h"

#include "commonui/MouseCapture.h"
#include "platform/gui/CursorPosition.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double kFocusPi = 3.14159265358979323846;

} // namespace

void CZoneFocus::UpdateMarkerBand()
{
    // A zone narrower than kMarkerBand becomes band in full: 800 pixels with the scale on the
    // right give 770 to 800, 20 pixels give 0 to 20.
    m_markerBand = m_clientRect;
    if (m_markerSide != 0)
        m_markerBand.left = std::max<int>(m_markerBand.left, m_markerBand.right - kMarkerBand);
    else
        m_markerBand.right = std::min<int>(m_markerBand.right, m_markerBand.left + kMarkerBand);
}

void CZoneFocus::UpdateActiveRgn(CRgn* rgn)
{
    UpdateMarkerBand();
    CZoneOnDisplay::UpdateActiveRgn(rgn);
}

bool CZoneFocus::SteeringAllowed() const
{
    return CurrentMode() == 0 && IsPhasedArray() && !m_HDZoomActive && !m_frozen;
}

bool CZoneFocus::HitTest(CPoint point)
{
    if (!ZoneLive() || !UserModeImaging())
        return false;
    // The sector test leaves out the frozen and HD zoom states that SteeringAllowed checks, so a
    // hit here doesn't yet mean that a drag will steer.
    const bool whole = CanAutoLock() || IsZoomOn() || (m_sectorSize < 100 && IsPhasedArray() && CurrentMode() == 0);
    return whole ? m_clientRect.PtInRect(point) : m_markerBand.PtInRect(point);
}

void CZoneFocus::MouseMove(CPoint point)
{
    // Kept as a flag because the wheel handler gets no position.
    m_overMarkerBand = m_markerBand.PtInRect(point);
}

void CZoneFocus::WheelChangeVariableValue(int delta)
{
    if (m_frozen || !m_overMarkerBand)
        return;
    // One call changes the count by one request, whatever the size of delta; a delta of 0 counts
    // as downward.
    FocusMarker(delta > 0);
}

int CZoneFocus::FocusLockMode() const
{
    // Returns 0 for pan, 1 for steer and -1 for no lock. Zoom is asked first, so a zoomed image
    // pans even where steering is allowed.
    if (m_userZoom > 100)
        return 0;
    return SteeringAllowed() ? 1 : -1;
}

void CZoneFocus::PutCursorAtClient(CPoint point)
{
    POINT at = point;
    if (GetSafeHwnd())
        ClientToScreen(&at);
    platform::gui::setCursorPos(at.x, at.y);
}

bool CZoneFocus::GetLockPosition(CPoint& point)
{
    m_lockMode = FocusLockMode();
    const bool direct = MouseCapture::GetInput() != eInputMouse;
    const CPoint centre = m_clientRect.CenterPoint();
    if (m_lockMode == 0) {
        // The offset is clamped before the cursor is placed from it, or the cursor could start
        // outside its clip area.
        CheckZoomOffsets();
        // Zero tells PanBy that the drag has no previous point yet.
        m_lastDrag = POINT{0, 0};
        if (direct) {
            POINT at = platform::gui::lastCursorPos();
            if (GetSafeHwnd())
                ScreenToClient(&at);
            point = CPoint(at.x, at.y);
        } else {
            point = CPoint(centre.x + m_zoomOffset.x, centre.y + m_zoomOffset.y);
            PutCursorAtClient(point);
        }
        // The anchor is where the pointer would be at zero offset. With the centre at 400, 300 and
        // an offset of 40, -20 the mouse goes to 440, 280 and the anchor is 400, 300.
        m_zoomAnchor = POINT{point.x - m_zoomOffset.x, point.y - m_zoomOffset.y};
        ClipZoomCursor();
    } else if (m_lockMode == 1 && !direct) {
        point = centre;
        PutCursorAtClient(point);
    }
    return m_lockMode != -1;
}

void CZoneFocus::SetLock(int)
{
    m_tracking = true;
    m_selected = true;
    CPoint point;
    // Called for its effects: it sets the lock mode, the cursor and the clip area. The point
    // itself is dropped.
    GetLockPosition(point);
}

void CZoneFocus::OnReleaseMouse()
{
    m_lockMode = -1;
    CZoneOnDisplay::OnReleaseMouse();
}

bool CZoneFocus::HasBackgroundPoint() const
{
    auto* self = const_cast<CZoneFocus*>(this);
    if (!GetSafeHwnd() || !IsWindowVisible() || !UserModeImaging() || !self->CanLock() || !ZoneActivable())
        return false;
    return IsZoomOn() || (m_sectorSize < 100 && SteeringAllowed());
}

void CZoneFocus::GetZoomConstraints(int& cx, int& cy) const
{
    const CRect& b = m_bImageRect;
    const UPoint topLeft = PixelOf(b.left, b.top, m_bSamplingFreq, m_bDeviationAngle, m_flip);
    const UPoint bottomLeft = PixelOf(b.left, b.bottom, m_bSamplingFreq, m_bDeviationAngle, m_flip);
    const UPoint bottomRight = PixelOf(b.right, b.bottom, m_bSamplingFreq, m_bDeviationAngle, m_flip);
    const UPoint bottomCentre = PixelOf((b.left + b.right) / 2, b.bottom, m_bSamplingFreq, m_bDeviationAngle, m_flip);
    // Half of what the image exceeds the zone by, plus a margin: an image 1000 wide in a zone of
    // 800 may shift (200 + 50) / 2 = 125 either way. The result is never negative, which
    // std::clamp needs for its bounds.
    cx = std::max(0, std::abs(bottomRight.x - bottomLeft.x) - m_clientRect.Width() + 50) / 2;
    cy = std::max(0, std::abs(bottomCentre.y - topLeft.y) - m_clientRect.Height() + 50) / 2;
}

void CZoneFocus::CheckZoomOffsets()
{
    int cx = 0;
    int cy = 0;
    GetZoomConstraints(cx, cy);
    m_zoomOffset = UPoint(std::clamp<int>(m_zoomOffset.x, -cx, cx), std::clamp<int>(m_zoomOffset.y, -cy, cy));
    UpdateVariable("User Zoom Offset", m_zoomOffset, nullptr);
}

void CZoneFocus::ClipZoomCursor()
{
    if (MouseCapture::GetInput() != eInputMouse)
        return;
    int cx = 0;
    int cy = 0;
    GetZoomConstraints(cx, cy);
    POINT topLeft{m_zoomAnchor.x - cx, m_zoomAnchor.y - cy};
    POINT bottomRight{m_zoomAnchor.x + cx, m_zoomAnchor.y + cy};
    if (GetSafeHwnd()) {
        ClientToScreen(&topLeft);
        ClientToScreen(&bottomRight);
    }
    const RECT clip{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    MouseCapture::ClipCursor(&clip);
}

void CZoneFocus::PanBy(CPoint point)
{
    // The first move of a drag only sets the reference point.
    if (m_lastDrag.x == 0 && m_lastDrag.y == 0) {
        m_lastDrag = point;
        return;
    }
    const int dx = point.x - m_lastDrag.x;
    const int dy = point.y - m_lastDrag.y;
    // Moves over 2 pixels scale with the zoom, so 10 pixels at zoom 200 shift by 20. A pointer
    // resting outside the zone keeps the image going by 5 pixels, scaled likewise.
    if (std::abs(dx) > 2)
        m_zoomOffset.x += m_userZoom * dx / 100;
    else if (point.x < 0)
        m_zoomOffset.x -= 5 * m_userZoom / 100;
    else if (point.x > m_clientRect.Width())
        m_zoomOffset.x += 5 * m_userZoom / 100;
    if (std::abs(dy) > 2)
        m_zoomOffset.y += m_userZoom * dy / 100;
    else if (point.y < 0)
        m_zoomOffset.y -= 5 * m_userZoom / 100;
    else if (point.y > m_clientRect.Height())
        m_zoomOffset.y += 5 * m_userZoom / 100;
    CheckZoomOffsets();
    m_lastDrag = point;
}

void CZoneFocus::SteerTo(CPoint point)
{
    const bool mirrored = (m_flip & 1) != 0;
    if (MouseCapture::GetInput() != eInputMouse) {
        // The angle is in thousandths of a degree from the vertical through the origin, positive
        // to the left unless mirrored. A point 100 left and 100 below gives about 45000.
        const double dx = mirrored ? point.x - m_origin.x : m_origin.x - point.x;
        const double dy = point.y - m_origin.y;
        m_bDeviationAngle = static_cast<int>(std::atan2(dx, dy) * 180000.0 / kFocusPi);
    } else {
        const CPoint centre = m_clientRect.CenterPoint();
        // Moving the cursor back to the centre can raise a move of its own, which must not count
        // as a step.
        if (point.x == centre.x)
            return;
        const int step = (point.x < centre.x) == !mirrored ? 1000 : -1000;
        m_bDeviationAngle += step;
        PutCursorAtClient(centre);
    }
    CheckDeviationAngle();
    if (GetSafeHwnd())
        RedrawWindow();
    m_showSectorLines = true;
    if (GetSafeHwnd()) {
        // Restarting the timer puts UpdateDeviation off until the pointer has rested for 100 ms.
        if (m_steerTimer)
            KillTimer(kSteerTimer);
        m_steerTimer = SetTimer(kSteerTimer, 100);
    }
}

void CZoneFocus::MouseChangeVariableValue(CPoint point)
{
    if (!IsLocked())
        return;
    // The state is checked again beside the mode, since zoom or freeze may change while the lock
    // is held.
    if (m_lockMode == 0 && m_userZoom > 100)
        PanBy(point);
    else if (m_lockMode == 1 && SteeringAllowed())
        SteerTo(point);
}

void CZoneFocus::OnTimer(std::uintptr_t id)
{
    if (id == kSteerTimer) {
        // Killed before the update, so the timer fires once per pause.
        KillTimer(kSteerTimer);
        m_steerTimer = 0;
        UpdateDeviation();
        return;
    }
    CZoneOnDisplay::OnTimer(id);
}

void CZoneFocus::MouseChangeVariableValueRelease(CPoint)
{
    if (!IsZoomOn())
        return;
    ReleaseMouse();
    MouseCapture::ClipCursor(nullptr);
}
