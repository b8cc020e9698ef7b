/*
 * Painting, check state and mouse clicks are handled here for buttons the layer draws, while a
 * widget that is a Qt button keeps its own clicks and check mark. A press starts tracking and
 * captures the mouse, moves update the pushed look, and the release ends both and may notify the
 * parent. An owner-drawn paint goes to the parent first and falls back to DrawItem.
 */
#include "platform/gui/CButton.h"

#include "platform/gui/CPaintDC.h"
#include "platform/gui/SysColor.h"

#include <QAbstractButton>

BOOL CButton::Create(const wchar_t* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // The window is always made as an owner-drawn one; the type asked for
    // is kept in the style and decides how OnPaint draws.
    if (!CreateEx(0, L"Button", caption, (style & ~BS_TYPEMASK) | BS_OWNERDRAW, rect, parent, id))
        return false;
    // Swaps the owner-draw type for the requested one, so during CreateEx the style still reads as
    // owner-drawn.
    ModifyStyle(BS_TYPEMASK, style & BS_TYPEMASK);
    PreSubclassWindow();
    return true;
}

void CButton::SetState(BOOL pushed)
{
    // OnMouseMove calls this for every tracked move; returning early avoids a repaint each time.
    if (m_pushed == (pushed != 0))
        return;
    m_pushed = pushed != 0;
    Invalidate();
}

void CButton::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (GetButtonStyle() == BS_OWNERDRAW) {
        // The item and its context live on this stack frame, so their pointers are valid only
        // while the message is being handled.
        DRAWITEMSTRUCT item;
        item.CtlType = ODT_BUTTON;
        item.CtlID = GetDlgCtrlID();
        item.itemID = GetDlgCtrlID();
        item.itemState = (IsWindowEnabled() ? 0 : ODS_DISABLED) | (m_pushed ? ODS_SELECTED : 0) |
                         (GetFocus() == this ? ODS_FOCUS : 0);
        item.hwndItem = GetSafeHwnd();
        item.pDC = &dc;
        item.rcItem = client;
        CWnd* parent = GetParent();
        // A result of zero, or no parent at all, means nobody has drawn the button yet.
        if (!parent || !parent->SendMessage(WM_DRAWITEM, GetDlgCtrlID(), reinterpret_cast<LPARAM>(&item)))
            DrawItem(&item);
        return;
    }
    dc.FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
    dc.SetBkMode(TRANSPARENT);
    dc.DrawText(GetWindowText(), client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CButton::SetCheck(int state)
{
    // Kept even for a Qt box; GetCheck falls back to it when the widget is not a checkable Qt
    // button.
    m_check = state;
    if (auto* box = qobject_cast<QAbstractButton*>(widget()); box && box->isCheckable())
        box->setChecked(state == BST_CHECKED);
}

int CButton::GetCheck() const
{
    // Qt's box is asked first because the user can toggle it without passing through SetCheck.
    if (auto* box = qobject_cast<QAbstractButton*>(widget()); box && box->isCheckable())
        return box->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    return m_check;
}

LRESULT CButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The draw request handed back by the parent; true tells the sender it was drawn.
    if (message == OCM_DRAWITEM) {
        DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        return true;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

bool CButton::clicksByItself() const
{
    return qobject_cast<QAbstractButton*>(widget()) != nullptr;
}

void CButton::OnLButtonDown(UINT flags, CPoint point)
{
    if (clicksByItself()) {
        CWnd::OnLButtonDown(flags, point);
        return;
    }
    m_tracking = true;
    // With the capture, moves and the release still arrive when the pointer has left the button.
    SetCapture();
    SetState(true);
}

void CButton::OnMouseMove(UINT flags, CPoint point)
{
    if (!m_tracking) {
        CWnd::OnMouseMove(flags, point);
        return;
    }
    CRect client;
    GetClientRect(&client);
    // Dragging off the button releases its look and dragging back pushes it again.
    SetState(client.PtInRect(point));
}

void CButton::OnLButtonUp(UINT flags, CPoint point)
{
    if (!m_tracking) {
        CWnd::OnLButtonUp(flags, point);
        return;
    }
    // A release counts only after a press that began here. Tracking, capture and pushed look are
    // all reset before the parent is told, so its handler sees the button at rest; nothing here
    // touches the button after that message.
    m_tracking = false;
    if (GetCapture() == this)
        ReleaseCapture();
    SetState(false);
    CRect client;
    GetClientRect(&client);
    CWnd* parent = GetParent();
    if (client.PtInRect(point) && parent)
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<int>(GetDlgCtrlID()), BN_CLICKED),
                            reinterpret_cast<LPARAM>(GetSafeHwnd()));
}
