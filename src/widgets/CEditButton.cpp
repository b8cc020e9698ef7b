#include "widgets/CEditButton.h"

#include "platform/gui/CClientDC.h"
#include "platform/gui/CEdit.h"
#include "platform/gui/CFont.h"
#include "platform/gui/InputMessages.h"

#include <algorithm>

namespace {

CEditButton* g_lastActiveEditButton = nullptr;

constexpr DWORD kEditButtonFieldCentred = 0x0001;
constexpr DWORD kEditButtonFieldNoHideSel = 0x0100;
constexpr DWORD kEditButtonClientEdge = 0x0200;

}  // namespace

CEditButton::CEditButton() = default;

CEditButton::~CEditButton()
{
    if (g_lastActiveEditButton == this)
        g_lastActiveEditButton = nullptr;
}

CEditButton* CEditButton::GetLastActiveBotton() { return g_lastActiveEditButton; }

void CEditButton::ClearLastActiveBotton() { g_lastActiveEditButton = nullptr; }

void CEditButton::PreSubclassWindow()
{
    ModifyStyle(BS_TYPEMASK, kEditButtonStyle & BS_TYPEMASK);
    CButton::PreSubclassWindow();
}

void CEditButton::SetCheck(bool checked)
{
    m_checked = checked;
    SetState(checked);
}

BOOL CEditButton::EditHasFocus() const { return m_edit && CWnd::GetFocus() == m_edit.get(); }

CWnd* CEditButton::GetEditHandle() { return m_edit.get(); }

void CEditButton::ShowEdit(BOOL selectAll)
{
    if (g_lastActiveEditButton && g_lastActiveEditButton != this)
        g_lastActiveEditButton->HideEdit(true);
    HideEdit(true);

    m_edit = std::make_unique<CEdit>();
    m_edit->CreateEx(kEditButtonClientEdge, L"Edit", L"",
                     WS_CHILD | kEditButtonFieldCentred | ES_AUTOHSCROLL | kEditButtonFieldNoHideSel, CRect(), this, 0);
    if (CWnd* parent = GetParent())
        m_edit->SetFont(parent->GetFont(), true);
    m_edit->SetWindowText(GetWindowText());
    m_edit->ShowWindow(SW_SHOW);

    CRect client;
    GetClientRect(&client);
    TEXTMETRIC metrics;
    {
        CClientDC dc(m_edit.get());
        if (CFont* font = m_edit->GetFont())
            dc.SelectObject(font);
        dc.GetTextMetrics(&metrics);
        dc.SelectObject(static_cast<CFont*>(nullptr));
    }
    const int d = metrics.tmDescent;
    const int a = (client.Height() - 2 * d - metrics.tmHeight) / 2;
    CRect field(client.left + d, client.top + a, client.right - d, client.bottom - a);
    if (metrics.tmAveCharWidth > 0)
        m_edit->SendMessage(EM_LIMITTEXT, WPARAM(std::max(0, (client.Width() - 2 * d) / metrics.tmAveCharWidth)));
    if (selectAll) {
        m_edit->SetSel(0, -1);
        m_edit->ScrollCaret();
    }
    m_edit->MoveWindow(field.left, field.top, field.Width(), field.Height());
    m_edit->SetFocus();
    SetCheck(true);
    g_lastActiveEditButton = this;
}

void CEditButton::HideEdit(BOOL keepText)
{
    if (!GetSafeHwnd() || !m_edit)
        return;
    // Released first: destroying the field moves the focus, which must not
    // close it a second time.
    std::unique_ptr<CEdit> edit = std::move(m_edit);
    if (keepText)
        SetWindowText(edit->GetWindowText());
    edit->DestroyWindow();
    edit.reset();
    SetCheck(false);
}

void CEditButton::OnClicked()
{
    if (m_edit)
        HideEdit(true);
    else
        ShowEdit(true);
}

void CEditButton::OnLButtonUp(UINT flags, CPoint point)
{
    CButton::OnLButtonUp(flags, point);
    CRect client;
    GetClientRect(&client);
    if (client.PtInRect(point))
        OnClicked();
}

void CEditButton::OnKillFocus(CWnd* newWindow)
{
    CButton::OnKillFocus(newWindow);
    if (m_edit && newWindow != m_edit.get())
        HideEdit(true);
}

BOOL CEditButton::PreTranslateMessage(MSG* msg)
{
    const bool ours = msg->hwnd == GetSafeHwnd() || (m_edit && msg->hwnd == m_edit->GetSafeHwnd());
    if (ours && msg->message == WM_KEYDOWN) {
        if (msg->wParam == VK_RETURN) {
            if (m_checked)
                HideEdit(true);
            else
                ShowEdit(true);
            return true;
        }
        if (msg->wParam == VK_ESCAPE && m_edit) {
            HideEdit(false);
            SetFocus();
            return true;
        }
    }
    return CButton::PreTranslateMessage(msg);
}
