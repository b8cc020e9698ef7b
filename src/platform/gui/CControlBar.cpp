/*
 * Gives a bar its docking behaviour: its size for layout, showing and hiding that wait for the
 * next layout, and dragging between dock bars and a floating frame. A drag starts in StartDrag,
 * runs through WindowProc while the pointer is captured and ends in endDrag, which hands the drop
 * to the dock site. DelayShow only records a wish; ApplyDelayedShow carries it out.
 */
#include "platform/gui/CControlBar.h"

#include "platform/gui/CDockBar.h"
#include "platform/gui/CFrameWnd.h"
#include "platform/gui/DeferredWindowPos.h"
#include "platform/gui/InputMessages.h"

#include <cstdlib>

CControlBar::~CControlBar()
{
    // Both owners hold the bar by pointer, so each is told before it goes.
    if (m_pDockBar)
        m_pDockBar->RemoveControlBar(this);
    if (m_pDockSite)
        m_pDockSite->RemoveControlBar(this);
}

bool CControlBar::IsFloating() const
{
    return m_pDockBar && m_pDockBar->IsFloatingDock();
}

bool CControlBar::IsVisible() const
{
    // A recorded wish counts as already done, so layout can reckon with the bar before its window
    // changes.
    if (m_pendingShow != PendingShow::None)
        return m_pendingShow == PendingShow::Show;
    return (GetStyle() & WS_VISIBLE) != 0;
}

CSize CControlBar::CalcFixedLayout(BOOL stretch, BOOL horz)
{
    CRect window;
    GetWindowRect(&window);
    CSize size = window.Size();
    // Stretching replaces only the length along the bar: 200 by 30 becomes 32767 by 30 when
    // horizontal.
    if (stretch)
        (horz ? size.cx : size.cy) = 32767;
    return size;
}

CSize CControlBar::CalcDynamicLayout(int, DWORD mode)
{
    return CalcFixedLayout((mode & LM_STRETCH) != 0, (mode & LM_HORZ) != 0);
}

void CControlBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

void CControlBar::DelayShow(BOOL show)
{
    const bool shown = (GetStyle() & WS_VISIBLE) != 0;
    // Asking for the state the window already has cancels an opposite wish still waiting.
    if ((show != 0) == shown)
        m_pendingShow = PendingShow::None;
    else
        m_pendingShow = show ? PendingShow::Show : PendingShow::Hide;
}

bool CControlBar::ApplyDelayedShow(DeferredWindowPos& batch)
{
    if (m_pendingShow == PendingShow::None)
        return false;
    const bool show = m_pendingShow == PendingShow::Show;
    m_pendingShow = PendingShow::None;
    const CRect place = GetWindowPlacementRect();
    batch.Defer(this, place.left, place.top, place.Width(), place.Height());
    ShowWindow(show ? SW_SHOWNA : SW_HIDE);
    return true;
}

void CControlBar::StartDrag(CPoint screen)
{
    if (!m_pDockSite || m_dragging)
        return;
    m_dragging = true;
    m_dragStart = screen;
    SetCapture();
}

void CControlBar::endDrag(bool drop)
{
    if (!m_dragging)
        return;
    // Cleared before the capture is released, so the WM_CAPTURECHANGED this causes is not taken
    // for part of a drag.
    m_dragging = false;
    if (GetCapture() == this)
        ReleaseCapture();
    if (!drop || !m_pDockSite)
        return;
    POINT screen = GetCursorClientPos();
    ClientToScreen(&screen);
    constexpr int kDragThreshold = 2;
    // Up to two pixels on both axes counts as a click: from (100, 100), a release at (102, 99)
    // moves nothing, one at (103, 100) drops the bar.
    if (std::abs(screen.x - m_dragStart.x) <= kDragThreshold && std::abs(screen.y - m_dragStart.y) <= kDragThreshold)
        return;
    m_pDockSite->DropControlBar(this, screen);
}

void CControlBar::ToggleDocking()
{
    if (!m_pDockSite)
        return;
    if (IsFloating()) {
        // Goes back to the dock bar that WindowProc last noted.
        m_pDockSite->DockControlBar(this, m_lastDockBarId);
        return;
    }
    CRect window;
    GetWindowRect(&window);
    m_pDockSite->FloatControlBar(this, window.TopLeft());
}

LRESULT CControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_dragging) {
        switch (message) {
        case WM_LBUTTONUP:
            endDrag(true);
            return 0;
        case WM_RBUTTONDOWN:
            endDrag(false);
            return 0;
        case WM_CAPTURECHANGED:
            // Another window took the pointer: the drag is over, nothing moves.
            if (reinterpret_cast<HWND>(lParam) != GetSafeHwnd())
                m_dragging = false;
            return 0;
        case WM_MOUSEMOVE:
            return 0;
        default:
            break;
        }
    }
    // Only a fixed dock bar is noted; noting the floating one would lose the place ToggleDocking
    // returns to.
    if (message == WM_WINDOWPOSCHANGED && m_pDockBar && !m_pDockBar->IsFloatingDock())
        m_lastDockBarId = m_pDockBar->GetDlgCtrlID();
    return CWnd::WindowProc(message, wParam, lParam);
}
