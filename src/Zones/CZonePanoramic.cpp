/*
 * Runs a panoramic acquisition from numbered actions and lets the pointer move or resize the
 * region of interest vertically. "Pano View" separates two phases: at zero the region is drawn and
 * an acquisition may start, otherwise the zoom, rotation and offset actions take effect.
 * UpdateZone feeds the same actions when the zone's state no longer fits. Editing runs from
 * SetLock, which picks the edge, through MouseChangeVariableValue to MoveEdge, while EdgePosition
 * maps the other way to place the pointer. m_panoramic may be null, so each use is preceded by a
 * test.
 */
#include "Zones/CZonePanoramic.h"

#include "Panoramic/Panoramic.h"
#include "actions/ActionState.h"
#include "commonui/LocalizedText.h"
#include "commonui/MouseCapture.h"
#include "commonui/PrecisionMouse.h"
#include "platform/WideFormat.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CPen.h"
#include "platform/gui/CursorPosition.h"
#include "sysutil/VariableUtility.h"
#include "variables/VariableChangeSet.h"

#include <algorithm>
#include <memory>

namespace {

constexpr EVarAccess kPanoReadWrite = static_cast<EVarAccess>(-1);
constexpr const char* kViewVariables[] = {"Pano View", "Pano Zoom", "Pano Rotate", "Pano Offset X", "Pano Offset Y"};

} // namespace

CZonePanoramic::CZonePanoramic(const ZoneInfo& info) : CZoneOnDisplay(info)
{
    MouseCapture::Register(this);
}

CZonePanoramic::~CZonePanoramic()
{
    // Undoes the registration made in the constructor. The precision mouse was handed this zone
    // too, in MouseChangeVariableValue, so its position is cleared as well.
    MouseCapture::Forget(this);
    PrecisionMouse::ClearPosition();
}

void CZonePanoramic::GetVariablesToAssign(std::vector<varAssignments>& list)
{
    CZoneOnDisplay::GetVariablesToAssign(list);
    for (const char* id : kViewVariables)
        VariableUtility::AddAssignment(list, id, VARTYPE_INTEGER, kPanoReadWrite);
}

bool CZonePanoramic::IsFrozen() const
{
    return GetIntVariable("Freeze state", 0, 0, nullptr, nullptr) != 0;
}

void CZonePanoramic::DoAction(int code, long)
{
    switch (code) {
    case 0:
        StartAcquisition();
        break;
    case 1:
        EndAcquisition();
        break;
    case 2:
        if (m_panoramic && m_panoramic->IsAcquiring())
            EndAcquisition();
        else
            StartAcquisition();
        break;
    case 3:
        ToggleView();
        break;
    case 4:
        if (m_panoramic && m_panoramic->IsAcquiring())
            m_panoramic->EndAcquisition(true);
        break;
    // The adjustments come in threes: step up, step down, reset. Code 5 raises the zoom, 6 lowers
    // it and 7 sets it back to 100; rotation and the offsets go back to 0.
    case 5: case 6: case 7:
        AdjustView("Pano Zoom", code == 5 ? 1 : code == 6 ? -1 : 0, 100);
        break;
    case 8: case 9: case 10:
        AdjustView("Pano Rotate", code == 8 ? 1 : code == 9 ? -1 : 0, 0);
        break;
    case 11: case 12: case 13:
        AdjustView("Pano Offset X", code == 11 ? 1 : code == 12 ? -1 : 0, 0);
        break;
    case 14: case 15: case 16:
        AdjustView("Pano Offset Y", code == 14 ? 1 : code == 15 ? -1 : 0, 0);
        break;
    default:
        break;
    }
    if (GetSafeHwnd())
        Invalidate();
}

void CZonePanoramic::StartAcquisition()
{
    if (!m_panoramic || IsFrozen() || GetIntVariable("Pano View", 0, 0, nullptr, nullptr) != 0)
        return;
    // An edge still held by the pointer is let go before the acquisition begins.
    if (IsLocked())
        ReleaseMouse();
    m_panoramic->StartAcquisition(m_microns.x, m_microns.y);
}

void CZonePanoramic::EndAcquisition()
{
    if (!m_panoramic)
        return;
    CWnd* main = AfxGetMainWnd();
    // SendMessage returns only once the main window has handled the message, so its work for the
    // ending is done before the acquisition stops, and the second message follows the stop.
    if (main)
        main->SendMessage(kAcquisitionEnding, 0, 0);
    m_panoramic->EndAcquisition(false);
    if (main)
        main->SendMessage(kAcquisitionEnded, 0, 0);
}

void CZonePanoramic::ToggleView()
{
    if (!m_panoramic)
        return;
    // A running acquisition is ended before the test for an image, so that the test sees its
    // outcome.
    if (m_panoramic->IsAcquiring())
        m_panoramic->EndAcquisition(false);
    if (!m_panoramic->HasImageToView())
        return;
    const bool on = GetIntVariable("Pano View", 0, 0, nullptr, nullptr) == 0;
    // The main window is told when the view goes on over a live image or off over a frozen one; in
    // the other two cases nothing is posted.
    if (on != IsFrozen()) {
        if (CWnd* main = AfxGetMainWnd())
            main->PostMessage(kMainWindowCommand, kViewToggled, 0);
    }
    if (!on) {
        UpdateVariable("Pano View", 0, nullptr);
        return;
    }
    int zoom = 100;
    int width = 0;
    int height = 0;
    m_panoramic->GetLatestImage(&width, &height);
    const int zoneWidth = m_clientRect.Width();
    // A wide image is scaled to fit the zone: 3200 pixels in a zone of 800 give 25 percent, and
    // 16000 would give 5 but stop at 10. The cast to double keeps the quotient from being cut to
    // 0. Narrower images stay at 100.
    if (width > zoneWidth)
        zoom = std::max(10, static_cast<int>(static_cast<double>(zoneWidth) / width * 100));
    // The five values are gathered in one set and handed over together at the end, not one by one.
    auto changed = std::make_unique<VariableChangeSet>();
    UpdateVariable("Pano Zoom", zoom, changed.get());
    UpdateVariable("Pano Rotate", 0, changed.get());
    UpdateVariable("Pano View", 1, changed.get());
    UpdateVariable("Pano Offset X", 0, changed.get());
    UpdateVariable("Pano Offset Y", 0, changed.get());
    UpdateVarMultiple(std::move(changed), false);
}

void CZonePanoramic::AdjustView(const char* id, int step, int reset)
{
    if (GetIntVariable("Pano View", 0, 0, nullptr, nullptr) == 0)
        return;
    if (step > 0)
        Increment(id, false, nullptr);
    else if (step < 0)
        Decrement(id, false, nullptr);
    else
        UpdateVariable(id, reset, nullptr);
}

void CZonePanoramic::UpdateZone(bool force)
{
    CZoneOnDisplay::UpdateZone(force);
    if (!m_panoramic)
        return;
    if (force) {
        m_panoramic->SetImageDims(m_clientRect.Width(), m_clientRect.Height());
        SetVariable("Pano View", 0);
    }
    m_panoramic->SetOriginY(m_origin.y);
    // An update that finds an acquisition running ends it, by the same path as the user's action,
    // main window messages included.
    if (m_panoramic->IsAcquiring())
        DoAction(1, 0);
    // The view does not outlast the freeze. ToggleView then finds both its new state and the
    // frozen state false, so it switches off without posting to the main window.
    if (!IsFrozen() && GetIntVariable("Pano View", 1, 1, nullptr, nullptr) != 0)
        DoAction(3, 0);
    if (GetIntVariable("Pano View", 0, 0, nullptr, nullptr) != 0)
        SignalViewTexts();
}

void CZonePanoramic::SignalViewTexts()
{
    const auto key = [this](const wchar_t* method) { return ActionStateInfo(m_info.name, ActionStateType(0), method); };
    const auto value = [this](const char* id) { return GetIntVariable(id, 0, 0, nullptr, nullptr); };
    ActionState::Signal(key(L"Pano Rotate"), GetStr("zone.focus.rotate").str(), value("Pano Rotate"));
    ActionState::Signal(key(L"Pano Zoom"), GetStr("zone.focus.zoom").str(),
                        platform::wformat(L"%d%%", value("Pano Zoom")));
    ActionState::Signal(key(L"Pano Offset X"), GetStr("zone.focus.offsetx").str(), value("Pano Offset X"));
    ActionState::Signal(key(L"Pano Offset Y"), GetStr("zone.focus.offsety").str(), value("Pano Offset Y"));
}

POINT CZonePanoramic::EdgePosition(int edge) const
{
    const CRect roi = m_panoramic ? m_panoramic->GetROI() : CRect();
    POINT at{(roi.left + roi.right) / 2, edge == 1 ? roi.bottom : roi.top};
    if (MouseCapture::GetInput() == eInputTouch) {
        if (GetSafeHwnd())
            ClientToScreen(&at);
        return at;
    }
    // The edge's place within its travel is scaled to the lock height. With a zone 600 high, a
    // region from 100 to 300, a minimum of 50 and a lock height of 800, edge 0 gives 100 * 800 /
    // 400 = 200 and edge 1 gives 150 * 800 / 450 = 266.
    const int minimum = m_panoramic ? m_panoramic->GetMinimumHeight() : 0;
    int a = roi.top;
    int b = m_clientRect.Height() - roi.Height();
    if (edge == 1) {
        a = roi.bottom - minimum - roi.top;
        b = m_clientRect.bottom - minimum - roi.top;
    }
    // A region that fills the zone has no travel left, and b is a divisor.
    if (b <= 0)
        b = 1;
    at.y = a * MouseCapture::GetLockRect().Height() / b;
    return at;
}

void CZonePanoramic::MoveEdge(int edge, CPoint point)
{
    if (!m_panoramic)
        return;
    const CRect roi = m_panoramic->GetROI();
    if (MouseCapture::GetInput() == eInputTouch) {
        // Edge 1 changes the bottom alone. Any other edge moves the whole region at the same
        // height: dragging the top of 100 to 300 down to 150 gives 150 to 350.
        if (edge == 1)
            m_panoramic->SetROI(roi.top, point.y);
        else
            m_panoramic->SetROI(point.y, roi.bottom + point.y - roi.top);
        return;
    }
    POINT main = point;
    ClientToMain(main);
    // An empty lock rectangle gives no scale to map the pointer on.
    const int lockHeight = MouseCapture::GetLockRect().Height();
    if (lockHeight <= 0)
        return;
    const int minimum = m_panoramic->GetMinimumHeight();
    // Reverses the scaling in EdgePosition. Integer division can lose a row on the way: a bottom
    // of 300 that was mapped to 266 there comes back as 50 + 149 + 100 = 299.
    if (edge == 1) {
        const int bottom = minimum + (m_clientRect.bottom - minimum - roi.top) * main.y / lockHeight + roi.top;
        m_panoramic->SetROI(roi.top, bottom);
    } else {
        const int top = (m_clientRect.Height() - roi.Height()) * main.y / lockHeight;
        m_panoramic->SetROI(top, roi.bottom + top - roi.top);
    }
}

bool CZonePanoramic::HitTest(CPoint point)
{
    return !IsFrozen() && UserModeImaging() && CZoneOnDisplay::HitTest(point);
}

void CZonePanoramic::GetAutoPoints(std::vector<POINT>& points)
{
    if (!GetSafeHwnd() || !IsWindowVisible() || !UserModeImaging() || !CanLock() || !ZoneActivable())
        return;
    points.push_back(EdgePosition(0));
    points.push_back(EdgePosition(1));
}

void CZonePanoramic::SetLock(int method)
{
    // Set before GetLockPosition, which reads it to find the edge to place the pointer on.
    m_activeEdge = method;
    CPoint point;
    GetLockPosition(point);
    m_tracking = true;
    m_selected = true;
}

bool CZonePanoramic::GetLockPosition(CPoint& point)
{
    const bool direct = MouseCapture::GetInput() == eInputTouch;
    if (direct) {
        const CRect clip = ScreenZoneRect();
        MouseCapture::ClipCursor(&clip);
    }
    const POINT at = EdgePosition(m_activeEdge);
    point = CPoint(at.x, at.y);
    if (!direct)
        platform::gui::setCursorPos(at.x, at.y);
    return true;
}

void CZonePanoramic::MouseChangeVariableValue(CPoint point)
{
    if (!ZoneActivated() || !IsLocked())
        return;
    MoveEdge(m_activeEdge, point);
    // Kept apart from the active edge, which the release resets to 0, so the precision mouse can
    // go on moving this edge afterwards.
    m_lastMovedEdge = m_activeEdge;
    PrecisionMouse::UpdateHandler(this);
    if (GetSafeHwnd())
        Invalidate();
}

void CZonePanoramic::OnReleaseMouse()
{
    CZoneOnDisplay::OnReleaseMouse();
    m_activeEdge = 0;
    if (GetSafeHwnd())
        Invalidate();
}

bool CZonePanoramic::SetPrecisionPoint(POINT point)
{
    // The range of accepted edge numbers depends on the input: 0 and 1 with eInputMouse, 0 to 4
    // otherwise. A negative number is refused.
    const int lastKind = MouseCapture::GetInput() == eInputMouse ? 1 : 4;
    if (!GetSafeHwnd() || !IsWindowVisible() || !UserModeImaging() || !ZoneActivable() || m_lastMovedEdge < 0 ||
        m_lastMovedEdge > lastKind)
        return false;
    ScreenToClient(&point);
    MoveEdge(m_lastMovedEdge, CPoint(point.x, point.y));
    Invalidate();
    return true;
}

POINT CZonePanoramic::GetPrecisionPoint()
{
    return EdgePosition(m_lastMovedEdge);
}

void CZonePanoramic::DrawRoi(CDC* dc, bool mask)
{
    if (!m_panoramic || GetIntVariable("Pano View", 1, 1, nullptr, nullptr) != 0)
        return;
    COLORREF colour = m_panoramic->IsAcquiring() ? RGB(0, 255, 0) : RGB(255, 255, 255);
    if (mask)
        colour = RGB(0, 0, 0);
    // The outline is dotted while the bottom edge is active and solid otherwise.
    CPen pen(m_activeEdge == 1 ? PS_DOT : PS_SOLID, 1, colour);
    CPen* previous = dc->SelectObject(&pen);
    dc->Rectangle(m_panoramic->GetROI());
    // The pen is local, so the old one goes back before it is destroyed.
    dc->SelectObject(previous);
}

void CZonePanoramic::Draw(CDC* dc)
{
    DrawRoi(dc, false);
}

void CZonePanoramic::DrawMask(CDC* dc)
{
    dc->FillSolidRect(m_clientRect, RGB(255, 255, 255));
    DrawRoi(dc, true);
}
