#include "Reporting/CCustomCombo.h"

#include "Reporting/ReportColours.h"
#include "platform/gui/AsyncKeyState.h"
#include "platform/gui/CBrush.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CPaintDC.h"
#include "platform/gui/SystemMetrics.h"

CCustomCombo::CCustomCombo(COLORREF colour) : m_colour(colour) {}

int CCustomCombo::OnCreate()
{
    if (CComboBox::OnCreate() == -1)
        return -1;
    COMBOBOXINFO info;
    if (!m_deleteWanted || !GetComboBoxInfo(&info) || !info.hwndItem)
        return 0;
    const CRect item = info.rcItem;
    m_deleteButton.Create(L"x", WS_CHILD | WS_VISIBLE | BS_FLAT,
                          CRect(item.right - kDeleteButtonRoom, item.top + 1,
                                item.right - kDeleteButtonRoom + kDeleteButtonSize, item.top + 1 + kDeleteButtonSize),
                          this, kDeleteButtonId);
    if (CWnd* edit = FromHandle(info.hwndItem))
        edit->MoveWindow(item.left, item.top, item.Width() - kDeleteButtonRoom, item.Height());
    return 0;
}

LRESULT CCustomCombo::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(static_cast<LPARAM>(wParam)) == static_cast<int>(kDeleteButtonId) &&
        reinterpret_cast<HWND>(lParam) == m_deleteButton.GetSafeHwnd() && m_deleteButton.GetSafeHwnd()) {
        DeleteSelection();
        return 0;
    }
    return CComboBox::WindowProc(message, wParam, lParam);
}

void CCustomCombo::DeleteSelection()
{
    const int selected = static_cast<int>(SendMessage(CB_GETCURSEL));
    if (selected != CB_ERR)
        SendMessage(CB_DELETESTRING, static_cast<WPARAM>(selected));
}

void CCustomCombo::OnPaint()
{
    CPaintDC dc(this);
    CRect rest;
    GetClientRect(&rest);
    const CBrush black(RGB(0, 0, 0));
    dc.FrameRect(rest, &black);
    rest.DeflateRect(1, 1);
    const DWORD kind = GetStyle() & CBS_DROPDOWNLIST;
    if (kind == CBS_DROPDOWN || kind == CBS_DROPDOWNLIST) {
        CRect arrow(rest.right - GetSystemMetrics(SM_CXHTHUMB), rest.top, rest.right, rest.bottom);
        const bool pressed = GetAsyncKeyState(VK_LBUTTON) < 0 && arrow.PtInRect(GetCursorClientPos());
        dc.DrawFrameControl(&arrow, DFC_SCROLL, DFCS_SCROLLDOWN | (pressed ? DFCS_PUSHED | DFCS_FLAT : 0));
        rest.right = arrow.left;
    }
    dc.FillSolidRect(rest, m_colour);
    if (kind != CBS_DROPDOWNLIST)
        return;
    const int selected = GetCurSel();
    const std::wstring text = selected == CB_ERR ? std::wstring() : GetLBText(selected);
    COMBOBOXINFO info;
    if (text.empty() || !GetComboBoxInfo(&info))
        return;
    dc.SetTextColor(kReportTextColour);
    dc.SetBkColor(m_colour);
    dc.DrawText(text, info.rcItem, DT_SINGLELINE);
}
