#include "Zones/CZone.h"

#include "commonui/MouseCapture.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/InputMessages.h"
#include "platform/gui/MouseTracking.h"
#include "sysutil/kvzLogger.h"
#include "widgets/RuntimeClassName.h"

#include <typeinfo>

namespace {

LPARAM zonePointParam(const POINT& point)
{
    return MAKELPARAM(static_cast<unsigned short>(point.x), static_cast<unsigned short>(point.y));
}

// Pressing and releasing goes through the mouse lock, not the capture.
bool zoneTakesLock(CZone& zone)
{
    return MouseCapture::GetInput() != eInputTouch && zone.CanLock();
}

} // namespace

LRESULT CZone::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        return 0;
    case WM_SHOWWINDOW: {
        const LRESULT result = COverlayElement::WindowProc(message, wParam, lParam);
        OnShowWindow(static_cast<BOOL>(wParam));
        return result;
    }
    case WM_MOUSELEAVE:
        OnMouseLeave();
        return 0;
    case WM_ZONE_TAKE_LOCK:
        LockMouse(nullptr);
        return 0;
    default:
        return COverlayElement::WindowProc(message, wParam, lParam);
    }
}

void CZone::OnShowWindow(BOOL show)
{
    if (show || !GetSafeHwnd())
        return;
    // A hidden zone covers nothing: the displays show through its place.
    FillMask(m_clientRect, RGB(255, 255, 255));
    if (OverlayAlive())
        m_registeredOverlay->InvalidateFromChild(this);
}

bool CZone::CanAutoLock()
{
    return GetIntVariable("Auto Lock", 0, 0, nullptr, nullptr) != 0;
}

bool CZone::CanLock()
{
    return GetIntVariable("Mouse Lock", 0, 0, nullptr, nullptr) != 0 || CanAutoLock();
}

bool CZone::GetLockPosition(CPoint& point)
{
    point = CPoint(-1, -1);
    return true;
}

bool CZone::LockMouse(CPoint* where)
{
    MouseCapture::ClipCursor(nullptr);
    CPoint position;
    if (!GetLockPosition(position) || !MouseCapture::Lock(this, 0))
        return false;
    m_tracking = true;
    m_selected = true;
    if (GetSafeHwnd())
        SetFocus();
    if (where)
        *where = position;
    return true;
}

bool CZone::IsLocked() const
{
    return MouseCapture::GetLock() == static_cast<const IMouseHandler*>(this);
}

void CZone::ReleaseMouse()
{
    if (IsLocked())
        MouseCapture::LockNext();
}

bool CZone::HandleMouseMessage(UINT message, WPARAM flags, POINT point)
{
    if (!GetSafeHwnd())
        return false;
    ScreenToClient(&point);
    SendMessage(message, flags, zonePointParam(point));
    return true;
}

void CZone::OnReleaseMouse()
{
    m_tracking = false;
    m_selected = false;
}

void CZone::GetBackgroundRect(CRect& rect)
{
    rect = CRect();
    if (!GetSafeHwnd())
        return;
    GetClientRect(&rect);
    POINT origin{0, 0};
    ClientToScreen(&origin);
    rect.OffsetRect(origin.x, origin.y);
}

void CZone::TrackLeave()
{
    TRACKMOUSEEVENT request;
    request.dwFlags = TME_LEAVE;
    request.hwndTrack = GetSafeHwnd();
    TrackMouseEvent(&request);
}

void CZone::Deselect()
{
    m_selected = false;
    MouseLeave();
    Invalidate();
}

void CZone::OnMouseMove(UINT, CPoint point)
{
    if (!m_modifiable) {
        // The parent takes the pointer where the zone cannot use it.
        if (CWnd* parent = GetParent()) {
            POINT at = point;
            ClientToScreen(&at);
            parent->ScreenToClient(&at);
            parent->PostMessage(WM_MOUSEMOVE, 0, zonePointParam(at));
        }
        return;
    }
    if (m_tracking) {
        MouseChangeVariableValue(point);
        return;
    }
    if (HitTest(point)) {
        if (m_selected) {
            MouseMove(point);
            return;
        }
        m_selected = true;
        SetFocus();
        TrackLeave();
        Invalidate();
        return;
    }
    if (IsLocked())
        return;
    Deselect();
}

void CZone::OnLButtonDown(UINT, CPoint point)
{
    CPoint at = point;
    if (zoneTakesLock(*this)) {
        if (IsLocked()) {
            MouseChangeVariableValueRelease(point);
            ReleaseMouse();
            Invalidate();
            return;
        }
        CPoint where;
        if (LockMouse(&where))
            at = where;
    } else {
        m_tracking = true;
        m_selected = true;
        SetCapture();
    }
    MouseChangeVariableValue(at);
    Invalidate();
}

void CZone::OnLButtonUp(UINT, CPoint point)
{
    const bool locking = zoneTakesLock(*this);
    if (!locking) {
        m_tracking = false;
        m_selected = false;
        ReleaseCapture();
    }
    Invalidate();
    if (!locking)
        MouseChangeVariableValueRelease(point);
}

void CZone::OnMouseLeave()
{
    if (IsLocked() || !m_selected)
        return;
    Deselect();
}

BOOL CZone::OnMouseWheel(UINT, short delta, CPoint)
{
    WheelChangeVariableValue(delta);
    return true;
}

LRESULT CZone::OnNcHitTest(CPoint point)
{
    const IMouseHandler* holder = MouseCapture::GetLock();
    if (holder && holder != static_cast<const IMouseHandler*>(this))
        return HTTRANSPARENT;
    POINT client = point;
    ScreenToClient(&client);
    if (!HitTest(CPoint(client.x, client.y)))
        return HTTRANSPARENT;
    return COverlayElement::OnNcHitTest(point);
}

void CZone::OnKillFocus(CWnd* newWindow)
{
    if (newWindow && newWindow->GetSafeHwnd()) {
        CRect taker;
        newWindow->GetWindowRect(&taker);
        CRect main;
        CWnd* mainWindow = AfxGetMainWnd();
        if (mainWindow && mainWindow->GetSafeHwnd())
            mainWindow->GetWindowRect(&main);
        if (!main.PtInRect(taker.CenterPoint())) {
            const std::string className = RuntimeClassName(typeid(*newWindow));
            const std::wstring wideClass(className.begin(), className.end());
            kvzLogger::kvzLogHelper("src/Zones/Zone", "CZone::OnKillFocus", __LINE__, kvzLogger::LOG_WARN, 0)(
                L"An external window (%s) took focus from a zone (%s).", wideClass.c_str(), m_info.name.c_str());
        }
    }
    COverlayElement::OnKillFocus(newWindow);
    if (m_selected)
        Deselect();
}
