/*
 * Runs the parts of a needle guide that do not depend on its kind, and leaves the bracket's
 * geometry, the limits of the path and the drag rule to virtual methods. Actions, drags, precision
 * input and variable updates all end in PlaceGuide, which keeps the result in m_guidePoint in
 * client pixels; the cursor and precision calls convert it to or from screen pixels. UpdateZone
 * reads the image flip into m_flip, and the path helpers take their direction from it, so they are
 * right only after an update. The helpers turn a depth and an angle into an entry pixel, a slope
 * and limited points for the derived guides to draw.
 */
#include "Zones/CZoneNeedleGuide.h"

#include "actions/ActionState.h"
#include "commonui/BalloonMessageService.h"
#include "commonui/LocalizedText.h"
#include "commonui/MouseCapture.h"
#include "commonui/PrecisionMouse.h"
#include "platform/WideFormat.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CursorPosition.h"
#include "platform/gui/GdiplusGraphics.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/VariableUtility.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr ActionStateType kGuideCheck = ActionStateType(1);
constexpr float kGuideLineWidth = 2.0f;
constexpr float kGuideMarkerWidth = 3.0f;

// A COLORREF holds no alpha, so the colour is made opaque with 255.
Gdiplus::Color guideColour(COLORREF colour)
{
    return Gdiplus::Color(255, GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

} // namespace

CZoneNeedleGuide::CZoneNeedleGuide(const ZoneInfo& info) : CZoneOnDisplay(info)
{
    MouseCapture::Register(this);
}

// Forget pairs with the Register of the constructor, so MouseCapture is not left with a pointer to
// a destroyed zone.
CZoneNeedleGuide::~CZoneNeedleGuide()
{
    MouseCapture::Forget(this);
    PrecisionMouse::ClearPosition();
}

void CZoneNeedleGuide::GetVariablesToAssign(std::vector<varAssignments>& list)
{
    CZoneOnDisplay::GetVariablesToAssign(list);
    VariableUtility::AddAssignment(list, "Image Flip", VARTYPE_INTEGER, ACCESS_READ);
}

void CZoneNeedleGuide::ClientToScreenPoint(POINT& point) const
{
    if (GetSafeHwnd())
        ClientToScreen(&point);
}

void CZoneNeedleGuide::DoAction(int code, long)
{
    if (!ZoneActivable() || m_HDZoomActive)
        return;
    switch (code) {
    case 1:
        m_widthOffset = std::min(m_widthOffset + 1, kMaxWidthOffset);
        break;
    case 2:
        --m_widthOffset;
        // The offset may go negative, but with a probe the total spacing stops at kMinSpacing.
        // With a bracket width of 16 the offset ends at -6: one step more gives 16 - 7 = 9, below
        // 10, and is set back to 10 - 16 = -6.
        if (m_probe && GuideWidth() + m_widthOffset < kMinSpacing)
            m_widthOffset = kMinSpacing - GuideWidth();
        break;
    case 0:
        Toggle();
        break;
    default:
        return;
    }
    if (GetSafeHwnd())
        Invalidate();
}

// Switching off asks for no geometry, so a guide that is on can be switched off even when the
// current probe has no bracket. The check state is signalled on every path, including the refused
// one, where it reports 0.
void CZoneNeedleGuide::Toggle()
{
    if (m_guideOn) {
        m_guideOn = false;
        POINT noted = m_guidePoint;
        ClientToScreenPoint(noted);
        HideZone();
        PrecisionMouse::ClearPosition();
        if (IsLocked()) {
            MouseCapture::ClipCursor(nullptr);
            ReleaseMouse();
        }
        // The cursor goes to the guide's last place only if no lock is left in MouseCapture and
        // the input is the mouse.
        if (!MouseCapture::IsLocked() && MouseCapture::GetInput() == eInputMouse)
            platform::gui::setCursorPos(noted.x, noted.y);
    } else if (HasGuideGeometry()) {
        m_guideOn = true;
        ShowZone();
        // (-1, -1) means the guide was not placed yet and starts at the centre; later it returns
        // to where it was left. The point has to be set before the lock, because GetLockPosition
        // puts the cursor on it.
        if (m_guidePoint.x == -1 && m_guidePoint.y == -1)
            PlaceGuide(m_clientRect.CenterPoint());
        LockMouse(nullptr);
    } else {
        BalloonMessageService(__FILE__, "CZoneNeedleGuide::DoAction", __LINE__, false,
                              BalloonMessageService::eWarning)(L"%s", GetStr(NoGeometryKey()).str().c_str());
    }
    ActionState::Signal(ActionStateInfo(m_info.name, kGuideCheck), m_guideOn ? 1 : 0);
}

void CZoneNeedleGuide::UpdateZone(bool force)
{
    CZoneOnDisplay::UpdateZone(force);
    if (force) {
        const int has = HasGuideGeometry() ? 1 : 0;
        ActionState::Signal(ActionStateInfo(m_info.name, ActionStateType(3)), has);
        ActionState::Signal(ActionStateInfo(m_info.name, ActionStateType(2)), has);
    }
    const int previous = m_flip;
    m_flip = GetIntVariable("Image Flip", 0, 0, nullptr, nullptr);
    if (m_guideOn) {
        ShowZone();
        // Placing the unchanged point again applies the limits of the flip just read and of the
        // current probe.
        PlaceGuide(m_guidePoint);
    }
    // XOR leaves the bits that differ, and the mask keeps those this guide mirrors. From flip 0 to
    // 3 with a mask of 2, only y is mirrored: in a client area with bottom 600, y 200 becomes 400.
    const int changed = (previous ^ m_flip) & MirroredFlipBits();
    if (changed && GetSafeHwnd() && IsWindowVisible()) {
        CPoint point = m_guidePoint;
        if (changed & 2)
            point.y = m_clientRect.bottom - point.y;
        if (changed & 1)
            point.x = m_clientRect.right - point.x;
        PlaceGuide(point);
        if (MouseCapture::GetInput() == eInputMouse) {
            POINT at = m_guidePoint;
            ClientToScreenPoint(at);
            platform::gui::setCursorPos(at.x, at.y);
        }
    }
    ActionState::Signal(ActionStateInfo(m_info.name, kGuideCheck), m_guideOn ? 1 : 0);
}

void CZoneNeedleGuide::MouseChangeVariableValue(CPoint point)
{
    if (!MayDrag())
        return;
    // The point is placed first because UpdateZone places m_guidePoint again and would otherwise
    // work on the old one.
    PlaceGuide(point);
    UpdateZone(false);
    PrecisionMouse::UpdateHandler(this);
    if (GetSafeHwnd())
        Invalidate();
}

// Besides returning the guide point in screen pixels, this moves the mouse cursor there and
// confines it to the background rectangle. SetLock calls it for these effects and drops the point.
bool CZoneNeedleGuide::GetLockPosition(CPoint& point)
{
    POINT at = m_guidePoint;
    ClientToScreenPoint(at);
    point = CPoint(at.x, at.y);
    if (MouseCapture::GetInput() == eInputMouse)
        platform::gui::setCursorPos(point.x, point.y);
    CRect screen;
    GetBackgroundRect(screen);
    MouseCapture::ClipCursor(&screen);
    return true;
}

void CZoneNeedleGuide::GetAutoPoints(std::vector<POINT>& points)
{
    if (!GetSafeHwnd() || !IsWindowVisible() || !UserModeImaging() || !CanLock() || !ZoneActivable())
        return;
    points.push_back(GetPrecisionPoint());
}

void CZoneNeedleGuide::SetLock(int)
{
    m_tracking = true;
    m_selected = true;
    CPoint point;
    GetLockPosition(point);
}

bool CZoneNeedleGuide::SetPrecisionPoint(POINT point)
{
    if (!GetSafeHwnd() || !IsWindowVisible() || !UserModeImaging() || !ZoneActivable())
        return false;
    ScreenToClient(&point);
    PlaceGuide(CPoint(point.x, point.y));
    Invalidate();
    return true;
}

// Gives the path's point at the guide's depth, not the guide point itself, in screen pixels; (-1,
// -1) without a probe.
POINT CZoneNeedleGuide::GetPrecisionPoint()
{
    if (!m_probe)
        return POINT{-1, -1};
    POINT at = PathPoint();
    ClientToScreenPoint(at);
    return at;
}

UPoint CZoneNeedleGuide::EntryPoint(int depth, int deviationAngle, int extensionAngle) const
{
    const double size = sysutil::GetSampleSize(m_bSamplingFreq, m_soundVelocity);
    // The depth becomes a whole sample index, rounded toward zero. A sample size of zero gives
    // sample 0 instead of a division by zero.
    const int sample = size > 0.0 ? static_cast<int>(depth / size) : 0;
    return sysutil::GetPixelCoordinates(0, sample, m_origin, m_microns, m_bSamplingFreq, deviationAngle,
                                        extensionAngle, m_probe, m_soundVelocity, m_hdZoomOffset,
                                        m_clientRect.Width(), m_clientRect.Height(), m_flip);
}

// Takes a run for a fixed rise of 20, so 45000 gives a run of 20 and a slope of 1. Either flip
// alone makes it -1; both together give 1 again.
double CZoneNeedleGuide::PathSlope(int angle) const
{
    double run = 20.0 * std::tan(angle * std::numbers::pi / 180000.0);
    if (m_flip & 1)
        run = -run;
    // Below this the path is vertical; its slope would only divide by noise.
    if (std::fabs(run) < 20.0 * 1e-9)
        return std::numeric_limits<double>::infinity();
    return ((m_flip & 2) ? -20.0 : 20.0) / run;
}

CPoint CZoneNeedleGuide::PathPointAt(const UPoint& entry, int angle, int y) const
{
    const double k = PathSlope(angle);
    if (std::isinf(k))
        return CPoint(entry.x, y);
    // Solves y = kx + b for x. An entry at (100, 50) with k = 2 gives b = -150, so y = 250 lies at
    // x = 200. The vertical path has to return before this, as an infinite k leaves no usable b.
    const double b = entry.y - std::trunc(entry.x * k);
    return CPoint(static_cast<int>((y - b) / k), y);
}

int CZoneNeedleGuide::LimitAlongX(int x, const UPoint& entry) const
{
    if (m_flip & 1)
        return std::min(std::max(x, static_cast<int>(m_clientRect.left)), entry.x);
    // The entry point is applied last and wins over the edge. With entry x 100 and right edge 800,
    // 900 becomes 800 and 50 becomes 100; under a horizontal flip the range runs from the left
    // edge to the entry instead.
    return std::max(std::min(x, static_cast<int>(m_clientRect.right)), entry.x);
}

int CZoneNeedleGuide::LimitAlongY(int y, const UPoint& entry) const
{
    if (m_flip & 2)
        return std::min(std::max(y, static_cast<int>(m_clientRect.top)), entry.y);
    return std::max(std::min(y, static_cast<int>(m_clientRect.bottom)), entry.y);
}

void CZoneNeedleGuide::DrawDashedLine(CDC* dc, const float* pattern, int count, COLORREF colour, CPoint from,
                                      CPoint to) const
{
    Gdiplus::Pen pen(guideColour(colour), kGuideLineWidth);
    // GDI+ measures dashes in pen widths, so with this pen of 2 an entry of 3 is 6 pixels long.
    pen.SetDashPattern(pattern, count);
    pen.SetDashCap(Gdiplus::DashCapRound);
    pen.SetStartCap(Gdiplus::LineCapRound);
    pen.SetEndCap(Gdiplus::LineCapRound);
    Gdiplus::Graphics(dc).DrawLine(&pen, static_cast<float>(from.x), static_cast<float>(from.y),
                                   static_cast<float>(to.x), static_cast<float>(to.y));
}

void CZoneNeedleGuide::DrawMarkerStroke(CDC* dc, COLORREF colour, CPoint from, CPoint to) const
{
    Gdiplus::Pen pen(guideColour(colour), kGuideMarkerWidth);
    pen.SetStartCap(Gdiplus::LineCapRound);
    pen.SetEndCap(Gdiplus::LineCapRound);
    Gdiplus::Graphics(dc).DrawLine(&pen, static_cast<float>(from.x), static_cast<float>(from.y),
                                   static_cast<float>(to.x), static_cast<float>(to.y));
}

void CZoneNeedleGuide::DrawLabel(CDC* dc, COLORREF colour, int millimetres, CFont* font)
{
    m_label = platform::wformat(L"%d mm ", millimetres);
    CFont* previous = dc->SelectObject(font);
    const COLORREF previousColour = dc->SetTextColor(colour);
    const int previousMode = dc->SetBkMode(TRANSPARENT);
    dc->TextOut(m_clientRect.left, m_clientRect.bottom - 20, m_label);
    dc->SetBkMode(previousMode);
    dc->SetTextColor(previousColour);
    // The caller's font goes back in, so the device context does not keep a font it does not own.
    dc->SelectObject(previous);
}
