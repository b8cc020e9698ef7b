#include "platform/gui/CButton.h"

#include "platform/gui/CPaintDC.h"
#include "platform/gui/SysColor.h"

#include <QCheckBox>

BOOL CButton::Create(const wchar_t* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // The window is always made as an owner-drawn one; the type asked for
    // is kept in the style and decides how OnPaint draws.
    if (!CreateEx(0, L"Button", caption, (style & ~BS_TYPEMASK) | BS_OWNERDRAW, rect, parent, id))
        return false;
    ModifyStyle(BS_TYPEMASK, style & BS_TYPEMASK);
    PreSubclassWindow();
    return true;
}

void CButton::SetState(BOOL pushed)
{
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
        DRAWITEMSTRUCT item;
        item.itemID = GetDlgCtrlID();
        item.itemState = (IsWindowEnabled() ? 0 : ODS_DISABLED) | (m_pushed ? ODS_SELECTED : 0);
        item.pDC = &dc;
        item.rcItem = client;
        DrawItem(&item);
        return;
    }
    dc.FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
    dc.SetBkMode(TRANSPARENT);
    dc.DrawText(GetWindowText(), client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CButton::SetCheck(int state)
{
    m_check = state;
    if (auto* box = qobject_cast<QCheckBox*>(widget()))
        box->setChecked(state == BST_CHECKED);
}

int CButton::GetCheck() const
{
    if (auto* box = qobject_cast<QCheckBox*>(widget()))
        return box->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    return m_check;
}
