/*
 * Reserves a gripper strip beside a docked bar's client area and runs the close button inside it.
 * NcCalcClient cuts the strip and places m_biHide in window coordinates, which the hit test and
 * the painting both rely on. OnUpdateCmdUI polls the mouse to set the button's look, and
 * WindowProc hides the bar when the mouse button is released over it.
 */
#include "widgets/CSizingControlBarG.h"

#include "platform/gui/AsyncKeyState.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CFrameWnd.h"
#include "platform/gui/CursorPosition.h"
#include "platform/gui/InputMessages.h"
#include "platform/gui/SysColor.h"

#include <utility>

namespace {

void sizingBarGRaisedRect(CDC* dc, const CRect& rc)
{
    dc->Draw3dRect(rc, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
}


} // namespace

CSizingControlBarG::CSizingControlBarG() = default;

CSizingControlBarG::~CSizingControlBarG() = default;

bool CSizingControlBarG::HasGripper() const
{
    return !IsFloating();
}

void CSizingControlBarG::NcCalcClient(RECT* rc, UINT dockBarId)
{
    // Kept before the base class shrinks *rc, because the button position below is measured from
    // the window's corner.
    const CRect window(*rc);
    CSizingControlBar::NcCalcClient(rc, dockBarId);
    // Relies on the four docking sides having consecutive ids from top to bottom; for another id
    // the base class result stands.
    const bool docked = dockBarId >= AFX_IDW_DOCKBAR_TOP && dockBarId <= AFX_IDW_DOCKBAR_BOTTOM;
    if (!docked)
        return;
    CRect client(*rc);
    const bool horz = dockBarId == AFX_IDW_DOCKBAR_TOP || dockBarId == AFX_IDW_DOCKBAR_BOTTOM;
    CPoint button;
    if (horz) {
        client.left += m_cyGripper;
        button = CPoint(client.left - 13, client.top);
    } else {
        client.top += m_cyGripper;
        button = CPoint(client.right - 12, client.top - 13);
    }
    // Stored relative to the window, so moving the bar leaves it valid; OnNcHitTest adds the
    // window origin back to compare with a screen point.
    m_biHide.Move(CPoint(button.x - window.left, button.y - window.top));
    *rc = client;
}

LRESULT CSizingControlBarG::OnNcHitTest(CPoint point)
{
    const LRESULT hit = CSizingControlBar::OnNcHitTest(point);
    if (hit != HTCLIENT || !HasGripper())
        return hit;
    CRect window;
    GetWindowRect(&window);
    CRect button = m_biHide.GetRect();
    button.OffsetRect(window.left, window.top);
    return button.PtInRect(point) ? HTCLOSE : HTCLIENT;
}

void CSizingControlBarG::PaintGripperLines(CDC* dc, const CRect& rcClient, int start, int end) const
{
    const bool horz = IsHorzDocked();
    CRect line = rcClient;
    line.DeflateRect(1, 1);
    if (horz) {
        // With m_cyGripper at 12 the first line covers 11 to 8 pixels left of the client area and
        // the second, shifted by 4, covers 7 to 4.
        line.left -= m_cyGripper;
        line.right = line.left + 3;
        line.top = start;
        line.bottom = end;
    } else {
        line.top -= m_cyGripper;
        line.bottom = line.top + 3;
        line.left = start;
        line.right = end;
    }
    // Callers may pass a start at or beyond the end when the bar is short; no line is drawn then.
    if (line.IsRectEmpty())
        return;
    sizingBarGRaisedRect(dc, line);
    line.OffsetRect(horz ? 4 : 0, horz ? 0 : 4);
    sizingBarGRaisedRect(dc, line);
}

void CSizingControlBarG::NcPaintGripper(CDC* dc, const CRect& rcClient)
{
    if (!HasGripper())
        return;
    const CRect button = m_biHide.GetRect();
    if (IsHorzDocked())
        PaintGripperLines(dc, rcClient, button.top + 17, rcClient.bottom - 1);
    else
        PaintGripperLines(dc, rcClient, rcClient.left + 1, button.left - 3);
    m_biHide.Paint(dc);
}

void CSizingControlBarG::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler)
{
    CSizingControlBar::OnUpdateCmdUI(target, disableIfNoHandler);
    if (!HasGripper())
        return;
    const POINT cursor = platform::gui::lastCursorPos();
    const bool over = OnNcHitTest(CPoint(cursor.x, cursor.y)) == HTCLOSE;
    const bool pressed = GetAsyncKeyState(VK_LBUTTON) < 0;
    // The old flags are swapped out so that a repaint is sent only when the look changes, not on
    // each update. Pushed and raised exclude each other, and both are false while the cursor is
    // elsewhere.
    const bool wasPushed = std::exchange(m_biHide.bPushed, over && pressed);
    const bool wasRaised = std::exchange(m_biHide.bRaised, over && !pressed);
    if (wasPushed != m_biHide.bPushed || wasRaised != m_biHide.bRaised)
        SendMessage(WM_NCPAINT);
}

LRESULT CSizingControlBarG::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // For this message wParam carries the hit-test code, which is HTCLOSE only where OnNcHitTest
    // found the button. Returning 0 keeps the release from the base class.
    if (message == WM_NCLBUTTONUP && static_cast<LRESULT>(wParam) == HTCLOSE && m_pDockSite) {
        m_pDockSite->ShowControlBar(this, false, false);
        return 0;
    }
    return CSizingControlBar::WindowProc(message, wParam, lParam);
}
