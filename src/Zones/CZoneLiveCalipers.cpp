/*
 * Runs a two-point distance measurement that follows the pointer. DoAction switches it on and
 * locks the mouse, SetLock chooses the current caliper, and pointer moves or SetPrecisionPoint
 * write that caliper's position. Points are kept in client coordinates; ScreenPositionOf converts
 * them for the cursor and precision code. UpdateZone keeps the points in step with image flips and
 * the zone's bounds, and TurnOff gives the mouse back and forgets both points.
 */
#include "Zones/CZoneLiveCalipers.h"

#include "Measurements/CCaliper.h"
#include "actions/ActionState.h"
#include "commonui/MouseCapture.h"
#include "commonui/PrecisionMouse.h"
#include "foundation/CValue.h"
#include "platform/WideFormat.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CursorPosition.h"
#include "platform/gui/GdiplusGraphics.h"
#include "sysutil/VariableUtility.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr ActionStateType kLiveCalipersCheck = ActionStateType(1);
constexpr ESystemStateChange kTurnOffChanges[] = {ESystemStateChange(4), ESystemStateChange(10)};

} // namespace

CZoneLiveCalipers::CZoneLiveCalipers(const ZoneInfo& info) : CZoneOnDisplay(info)
{
    MouseCapture::Register(this);
}

CZoneLiveCalipers::~CZoneLiveCalipers()
{
    // Pairs with the Register call in the constructor, so MouseCapture is told to drop this zone
    // before it is gone.
    MouseCapture::Forget(this);
    PrecisionMouse::ClearPosition();
}

void CZoneLiveCalipers::GetVariablesToAssign(std::vector<varAssignments>& list)
{
    CZoneOnDisplay::GetVariablesToAssign(list);
    VariableUtility::AddAssignment(list, "Image Flip", VARTYPE_INTEGER, ACCESS_READ);
}

CPoint CZoneLiveCalipers::PositionOf(int index) const
{
    if (m_points[index])
        return *m_points[index];
    return CPoint((m_clientRect.left + m_clientRect.right) / 2, (m_clientRect.top + m_clientRect.bottom) / 2);
}

// Without a window there is nothing to convert against, and the client position is returned
// unchanged.
POINT CZoneLiveCalipers::ScreenPositionOf(int index) const
{
    POINT at = PositionOf(index);
    if (GetSafeHwnd())
        ClientToScreen(&at);
    return at;
}

void CZoneLiveCalipers::SignalState() const
{
    ActionState::Signal(ActionStateInfo(m_info.name, kLiveCalipersCheck), m_on ? 1 : 0);
}

void CZoneLiveCalipers::DoAction(int code, long)
{
    if (!ZoneActivable() || code != 0 || m_HDZoomActive)
        return;
    if (m_on) {
        TurnOff();
    } else {
        m_on = true;
        ShowZone();
        LockMouse(nullptr);
    }
    if (GetSafeHwnd())
        Invalidate();
    SignalState();
}

void CZoneLiveCalipers::TurnOff()
{
    // Makes repeated calls harmless: a state change that arrives while the calipers are off
    // signals nothing and leaves the mouse alone.
    if (!m_on)
        return;
    // Read before anything is reset, because the cursor is put back here and the points are
    // cleared below.
    const POINT last = ScreenPositionOf(m_current);
    HideZone();
    PrecisionMouse::ClearPosition();
    if (IsLocked()) {
        MouseCapture::ClipCursor(nullptr);
        ReleaseMouse();
        // The cursor is moved only if nothing holds the lock after the release, and not for touch
        // input.
        if (!MouseCapture::IsLocked() && MouseCapture::GetInput() != eInputTouch)
            platform::gui::setCursorPos(last.x, last.y);
    }
    m_on = false;
    m_points[0].reset();
    m_points[1].reset();
    m_current = 0;
    SignalState();
}

// The on/off argument is ignored, so both the start and the end of a listed state switch the
// calipers off.
void CZoneLiveCalipers::OnStateChange(ESystemStateChange code, bool)
{
    if (std::find(std::begin(kTurnOffChanges), std::end(kTurnOffChanges), code) != std::end(kTurnOffChanges))
        TurnOff();
}

void CZoneLiveCalipers::UpdateZone(bool force)
{
    CZoneOnDisplay::UpdateZone(force);
    const int previousFlip = m_imageFlip;
    m_imageFlip = GetIntVariable("Image Flip", 0, 0, nullptr, nullptr);
    // The bits that differ from the last update. Going from flip 1 to flip 3 gives 2, so only y is
    // mirrored; an unchanged flip gives 0 and the points stay, so repeated updates do not flip
    // them back and forth.
    const int flipped = previousFlip ^ m_imageFlip;
    if (m_on) {
        ShowZone();
        const CRect& r = m_clientRect;
        for (int i = 0; i < 2; ++i) {
            // An unset caliper is skipped unless it is the current one. That one starts from the
            // zone's centre and counts as set from here on.
            if (!m_points[i] && i != m_current)
                continue;
            CPoint at = PositionOf(i);
            if (flipped & 2)
                at.y = r.bottom - at.y - r.top;
            if (flipped & 1)
                at.x = r.right - at.x - r.left;
            if (!r.PtInRect(at)) {
                CRect reach;
                // Pulls an outside point back by intersecting the zone with the rectangle from the
                // origin to the point. In a zone of (0, 0, 400, 300), the point (450, 100) becomes
                // (400, 100), while (-5, 100) gives an empty intersection and falls back to (0,
                // 0).
                at = reach.IntersectRect(CRect(0, 0, at.x, at.y), r) ? CPoint(std::min<int>(at.x, r.right),
                                                                             std::min<int>(at.y, r.bottom))
                                                                      : CPoint(0, 0);
            }
            m_points[i] = at;
            if (i == m_current && MouseCapture::GetInput() != eInputTouch) {
                const POINT screen = ScreenPositionOf(i);
                platform::gui::setCursorPos(screen.x, screen.y);
            }
        }
    }
    SignalState();
}

std::wstring CZoneLiveCalipers::DistanceText() const
{
    if (!m_points[0] || !m_points[1])
        return {};
    // Each axis is scaled by its own microns per pixel before the root is taken, since the two
    // scales may differ. At 10 microns on both axes, 300 by 400 pixels gives 3000 and 4000, so
    // 5000 microns, shown as 5.00 mm.
    const double dy = double(m_points[0]->y - m_points[1]->y) * m_microns.y;
    const double dx = double(m_points[0]->x - m_points[1]->x) * m_microns.x;
    CValue distance(std::sqrt(dy * dy + dx * dx), CValue::UNIT_UM);
    distance.convert(CValue::UNIT_MM);
    return platform::wformat(L"%4.2f mm ", distance.getValue());
}

// Image and mask share this one routine so that their shapes coincide; only the colours depend on
// the mask flag, with black on the white that DrawMask has filled in.
void CZoneLiveCalipers::DrawCalipers(CDC* dc, bool mask)
{
    if (!m_activationMatch || !m_on)
        return;
    dc->SetTextColor(mask ? RGB(0, 0, 0) : RGB(255, 255, 255));
    CFont* previousFont = dc->SelectObject(&m_font);
    const bool both = m_points[0] && m_points[1];
    if (both) {
        // GDI+ measures dashes in pen widths, so with the 2-pixel pen these are dashes of 2 pixels
        // with gaps of 24, before the round caps.
        static const float kDashes[] = {1, 12, 1, 12, 1, 12, 1, 12};
        Gdiplus::Pen pen(Gdiplus::Color(mask ? 0xFF000000u : 0xFF00FFFFu), 2.0f);
        pen.SetDashPattern(kDashes, 8);
        pen.SetDashCap(Gdiplus::DashCapRound);
        pen.SetStartCap(Gdiplus::LineCapRound);
        pen.SetEndCap(Gdiplus::LineCapRound);
        Gdiplus::Graphics(dc).DrawLine(&pen, float(m_points[0]->x), float(m_points[0]->y), float(m_points[1]->x),
                                       float(m_points[1]->y));
    }
    const bool locked = IsLocked();
    for (int i = 0; i < 2; ++i) {
        if (!m_points[i])
            continue;
        CCaliper caliper;
        caliper.Create(UPoint(m_points[i]->x, m_points[i]->y), L"");
        caliper.DrawCaliper(dc, mask, i == m_current && locked ? 1 : 0);
    }
    if (both) {
        dc->SetBkMode(TRANSPARENT);
        dc->TextOut(m_clientRect.left, m_clientRect.bottom - 40, DistanceText());
    }
    dc->SelectObject(previousFont);
}

void CZoneLiveCalipers::Draw(CDC* dc)
{
    DrawCalipers(dc, false);
}

void CZoneLiveCalipers::DrawMask(CDC* dc)
{
    dc->FillSolidRect(m_clientRect, RGB(255, 255, 255));
    DrawCalipers(dc, true);
}

void CZoneLiveCalipers::MouseChangeVariableValue(CPoint point)
{
    if (!ZoneActivated())
        return;
    m_points[m_current] = point;
    // Called after the point is stored, so that GetPrecisionPoint already answers with the new
    // place.
    PrecisionMouse::UpdateHandler(this);
    if (GetSafeHwnd())
        Invalidate();
}

bool CZoneLiveCalipers::CanTakeInput() const
{
    // The window handle is tested first, as the visibility check needs a window.
    return GetSafeHwnd() && IsWindowVisible() && UserModeImaging() && ZoneActivable();
}

bool CZoneLiveCalipers::SetPrecisionPoint(POINT point)
{
    if (!CanTakeInput())
        return false;
    ScreenToClient(&point);
    m_points[m_current] = CPoint(point.x, point.y);
    Invalidate();
    return true;
}

POINT CZoneLiveCalipers::GetPrecisionPoint()
{
    return ScreenPositionOf(m_current);
}

// More than a query: it also moves the cursor to the current caliper, except for touch, and
// confines it to the zone's screen rectangle. TurnOff lifts that confinement.
bool CZoneLiveCalipers::GetLockPosition(CPoint& point)
{
    const POINT at = ScreenPositionOf(m_current);
    point = CPoint(at.x, at.y);
    if (MouseCapture::GetInput() != eInputTouch)
        platform::gui::setCursorPos(at.x, at.y);
    const CRect clip = ScreenZoneRect();
    MouseCapture::ClipCursor(&clip);
    return true;
}

void CZoneLiveCalipers::GetAutoPoints(std::vector<POINT>& points)
{
    if (!CanTakeInput() || !CanLock())
        return;
    for (int i = 0; i < 2; ++i) {
        // Set calipers are offered where they are. An unset one is offered at the zone's centre
        // for mouse input only, so with neither set a mouse gets the centre twice and other input
        // gets nothing.
        if (m_points[i]) {
            points.push_back(ScreenPositionOf(i));
        } else if (MouseCapture::GetInput() == eInputMouse) {
            POINT centre = m_clientRect.CenterPoint();
            ClientToScreen(&centre);
            points.push_back(centre);
        }
    }
}

void CZoneLiveCalipers::SetLock(int method)
{
    if (method >= 0 && method < 2)
        m_current = method;
    // Overrides the requested caliper while only the first is set: SetLock(0) then still selects
    // caliper 1, so the second point gets placed next. A method other than 0 or 1 keeps the
    // current choice.
    if (m_points[0] && !m_points[1])
        m_current = 1;
    m_tracking = true;
    m_selected = true;
    CPoint point;
    // Called for its effect on the cursor and the clip rectangle; the point itself is not used.
    GetLockPosition(point);
}

bool CZoneLiveCalipers::HasBackgroundPoint() const
{
    return CanTakeInput();
}
