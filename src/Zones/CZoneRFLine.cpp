/*
 * Lets the operator drag a line across the ultrasound image and keeps it in step with the "Line
 * Position" variable. UpdateZone reads the variables, shows or hides the window and keeps the line
 * inside the image. Mouse and precision input both go through PlaceLine, which changes the members
 * at once and leaves the write of the variable to a short timer. Image positions are turned into
 * pixels using m_flip, so a change of flip also moves the handle on screen.
 */
#include "Zones/CZoneRFLine.h"

#include "actions/ActionState.h"
#include "commonui/CImgGeometry.h"
#include "commonui/MouseCapture.h"
#include "commonui/PrecisionMouse.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CPen.h"
#include "platform/gui/CursorPosition.h"
#include "sysutil/VariableUtility.h"
#include "sysutil/sysutil.h"

#include <algorithm>

namespace {

constexpr EVarAccess kRFLineReadWrite = static_cast<EVarAccess>(-1);
constexpr const wchar_t* kRFLineDisplay = L"Settings\\Display";

} // namespace

CZoneRFLine::CZoneRFLine(const ZoneInfo& info) : CZoneOnDisplay(info)
{
    MouseCapture::Register(this);
}

CZoneRFLine::~CZoneRFLine()
{
    MouseCapture::Forget(this);
    PrecisionMouse::ClearPosition();
}

void CZoneRFLine::GetVariablesToAssign(std::vector<varAssignments>& list)
{
    CZoneOnDisplay::GetVariablesToAssign(list);
    VariableUtility::AddAssignment(list, "Line Position", VARTYPE_INTEGER, kRFLineReadWrite);
    // The type is only read from the variables; PlaceLine changes just the member, which the next
    // UpdateZone reads again.
    VariableUtility::AddAssignment(list, "Line Type", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Line Visible", VARTYPE_BOOLEAN, kRFLineReadWrite);
    VariableUtility::AddAssignment(list, "Image Flip", VARTYPE_INTEGER, ACCESS_READ);
}

// Depth at which the handle sits. For an image from 40 to 440 it is 140 for type 2 and 340 for the
// others.
int CZoneRFLine::StartWindow() const
{
    const int height = m_bImageRect.Height();
    return m_bImageRect.top + (m_lineType == 2 ? height / 4 : 3 * height / 4);
}

// An empty rectangle, used as a single point for the handle functions.
CRect CZoneRFLine::HandleRect() const
{
    const int start = StartWindow();
    return CRect(m_linePosition, start, m_linePosition, start);
}

// Returns whether the line had to be moved, so the caller knows to write the position back. In an
// image from 10 to 137, a position of 150 becomes 137. The argument is not used.
bool CZoneRFLine::CheckRFImageRect(int)
{
    const int clamped = std::max<int>(m_bImageRect.left, std::min<int>(m_linePosition, m_bImageRect.right));
    const bool changed = clamped != m_linePosition;
    m_linePosition = clamped;
    return changed;
}

void CZoneRFLine::UpdateZone(bool force)
{
    CZoneOnDisplay::UpdateZone(force);
    m_lineDotSpacing = sysutil::GetProfileIntW(kRFLineDisplay, L"SVLineSpacing", 2500);
    m_lineColor = static_cast<COLORREF>(sysutil::GetProfileIntW(kRFLineDisplay, L"SVLineColor", 0xE6E6E6));
    const int flip = GetIntVariable("Image Flip", 0, 0, nullptr, nullptr);
    const bool flipped = flip != m_flip;
    m_flip = flip;
    // The same line position lies elsewhere on screen after a flip, so the cursor is taken along.
    // m_flip must already be new here, as GetLockPosition uses it.
    if (flipped && IsLocked()) {
        CPoint point;
        GetLockPosition(point);
    }
    m_linePosition = GetIntVariable("Line Position", 0, 0, nullptr, nullptr);
    m_lineType = GetIntVariable("Line Type", 0, 0, nullptr, nullptr);
    const bool visible = GetBoolVariable("Line Visible", false, false, nullptr);
    const ActionStateInfo check(m_info.name, ActionStateType(1));
    if (GetSafeHwnd()) {
        if (visible && !IsWindowVisible()) {
            ShowZone();
            ActionState::Signal(check, 1);
            LockMouse(nullptr);
        } else if (!visible && IsWindowVisible()) {
            // Read while the window still has its place, since HideZone collapses it.
            const POINT last = GetPrecisionPoint();
            HideZone();
            PrecisionMouse::ClearPosition();
            if (IsLocked())
                ReleaseMouse();
            // The cursor stays where the line was, unless another zone holds the mouse or touch is
            // in use.
            if (!MouseCapture::IsLocked() && MouseCapture::GetInput() != eInputTouch)
                platform::gui::setCursorPos(last.x, last.y);
        }
    }
    ActionState::Signal(check, visible ? 1 : 0);
    if (CheckRFImageRect(m_bImageRect.bottom))
        UpdateVariable("Line Position", m_linePosition, nullptr);
}

// Expects client coordinates. MoveRectHandle carries the handle to the point, and its left and top
// then give the new position and depth.
void CZoneRFLine::PlaceLine(CPoint point)
{
    CRect handle = HandleRect();
    MoveRectHandle(0, m_bSamplingFreq, m_bDeviationAngle, point, handle, 0, 0, m_flip);
    // A dragged line stays one step inside each edge: 11 to 136 in an image from 10 to 137.
    m_linePosition = std::max({handle.left, 0, static_cast<int>(m_bImageRect.left) + 1});
    m_linePosition = std::min<int>(m_linePosition, m_bImageRect.right - 1);
    const int sample = std::max<int>(0, handle.top);
    // The top quarter selects type 2. With a top of 0 and a height of 400, 99 gives type 2 and 100
    // gives type 0.
    m_lineType = sample < m_bImageRect.top + m_bImageRect.Height() / 4 ? 2 : 0;
    if (GetSafeHwnd()) {
        // Each move restarts the timer, so a drag writes the variable once, 100 ms after movement
        // pauses, and not at every mouse event.
        if (m_commitTimer)
            KillTimer(kCommitTimer);
        m_commitTimer = SetTimer(kCommitTimer, 100);
        Invalidate();
    }
}

void CZoneRFLine::OnTimer(std::uintptr_t id)
{
    if (id == kCommitTimer) {
        // The timer would repeat, so it is stopped before the single write.
        KillTimer(kCommitTimer);
        m_commitTimer = 0;
        UpdateVariable("Line Position", m_linePosition, nullptr);
        return;
    }
    CZoneOnDisplay::OnTimer(id);
}

// Code 0 shows the line and 1 hides it. Only the variable is set here; the window follows in
// UpdateZone.
void CZoneRFLine::DoAction(int code, long)
{
    if (code == 0 || code == 1)
        UpdateVariable("Line Visible", code == 0, nullptr);
}

bool CZoneRFLine::HitTest(CPoint point)
{
    return UserModeImaging() && CZoneOnDisplay::HitTest(point);
}

POINT CZoneRFLine::GetPrecisionPoint()
{
    CPoint point;
    GetRectHandlePoint(0, HandleRect(), m_bSamplingFreq, m_bDeviationAngle, point, 0, 0, m_flip);
    return point;
}

void CZoneRFLine::GetAutoPoints(std::vector<POINT>& points)
{
    if (!GetSafeHwnd() || !IsWindowVisible() || !UserModeImaging() || !CanLock() || !ZoneActivable())
        return;
    points.push_back(GetPrecisionPoint());
}

// Also moves the cursor onto the handle, except for touch input.
bool CZoneRFLine::GetLockPosition(CPoint& point)
{
    const POINT at = GetPrecisionPoint();
    point = CPoint(at.x, at.y);
    if (MouseCapture::GetInput() != eInputTouch)
        platform::gui::setCursorPos(point.x, point.y);
    return true;
}

void CZoneRFLine::SetLock(int)
{
    m_tracking = true;
    m_selected = true;
    CPoint point;
    GetLockPosition(point);
}

void CZoneRFLine::MouseChangeVariableValue(CPoint point)
{
    if (!ZoneActivated())
        return;
    PlaceLine(point);
    PrecisionMouse::UpdateHandler(this);
}

bool CZoneRFLine::SetPrecisionPoint(POINT point)
{
    if (!GetSafeHwnd() || !IsWindowVisible() || !UserModeImaging() || !ZoneActivable())
        return false;
    // The point arrives in screen coordinates, whereas MouseChangeVariableValue passes its point
    // on unconverted.
    ScreenToClient(&point);
    PlaceLine(CPoint(point.x, point.y));
    return true;
}

void CZoneRFLine::DrawLine(CDC* dc, COLORREF colour)
{
    const CRect& b = m_bImageRect;
    // Type 2 is drawn as two strokes from the top corners to the middle at a quarter of the
    // height, independent of the line position.
    if (m_lineType == 2) {
        CPen pen(PS_SOLID, 1, colour);
        CPen* previous = dc->SelectObject(&pen);
        const UPoint left = PixelOf(b.left, b.top, m_bSamplingFreq, m_bDeviationAngle, m_flip);
        const UPoint middle =
            PixelOf((b.left + b.right) / 2, b.top + b.Height() / 4, m_bSamplingFreq, m_bDeviationAngle, m_flip);
        const UPoint right = PixelOf(b.right, b.top, m_bSamplingFreq, m_bDeviationAngle, m_flip);
        dc->MoveTo(left.x, left.y);
        dc->LineTo(middle.x, middle.y);
        dc->LineTo(right.x, right.y);
        // The pen is a local object and must be deselected before it is destroyed.
        dc->SelectObject(previous);
        return;
    }
    // A spacing of zero or less would keep the loop below from ending.
    if (m_lineDotSpacing <= 0)
        return;
    // Dots are spaced by distance in the image, not by pixels. A distance of 10000 with a spacing
    // of 2500 gives five dots, from 0 to 10000.
    const int distance = CImgGeometry::GetUSDistance(b.top, b.bottom, m_bSamplingFreq, m_soundVelocity);
    for (int along = 0; along <= distance; along += m_lineDotSpacing) {
        const UPoint dot = CImgGeometry::GetPixelDistanceCoordinates(
            m_linePosition, b.top, along, m_origin, m_microns, m_bSamplingFreq, m_bDeviationAngle,
            m_probeExtensionAngle, m_probe, m_soundVelocity, m_hdZoomOffset, m_clientRect.Width(),
            m_clientRect.Height(), m_flip);
        dc->SetPixel(dot.x, dot.y, colour);
    }
}

void CZoneRFLine::Draw(CDC* dc)
{
    DrawLine(dc, m_lineColor);
}

// Uses the same drawing as Draw, in black on white, so the mask covers exactly the pixels of the
// line.
void CZoneRFLine::DrawMask(CDC* dc)
{
    dc->FillSolidRect(m_clientRect, RGB(255, 255, 255));
    DrawLine(dc, RGB(0, 0, 0));
}
