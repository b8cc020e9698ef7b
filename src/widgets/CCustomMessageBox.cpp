#include "widgets/CCustomMessageBox.h"

#include "widgets/WidgetsDialogTemplates.h"

CCustomMessageBox::CCustomMessageBox(CWnd* parent) : CCustomDialog(IDD_CUSTOM_MESSAGEBOX, parent)
{
    registerWidgetsDialogTemplates();
}

void CCustomMessageBox::DoDataExchange(CDataExchange* exchange)
{
    CCustomDialog::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_TXTMESSAGE, m_messageField);
}

BOOL CCustomMessageBox::OnInitDialog()
{
    m_title = L"CALIBRATE TOUCH SCREEN";
    CCustomDialog::OnInitDialog();
    if (m_okTimeout != 0) {
        if (CWnd* ok = GetDlgItem(IDOK))
            ok->EnableWindow(false);
        SetTimer(kOkTimer, static_cast<unsigned>(m_okTimeout));
    }
    m_messageField.SetWindowText(m_message.str());
    return true;
}

void CCustomMessageBox::OnTimer(std::uintptr_t id)
{
    if (id != kOkTimer)
        return;
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(true);
    KillTimer(kOkTimer);
}

BOOL CCustomMessageBox::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const LPARAM code = static_cast<LPARAM>(wParam);
    if (LOWORD(code) == static_cast<int>(IDC_TXTMESSAGE) && HIWORD(code) == static_cast<int>(EN_SETFOCUS)) {
        OnSetfocusTxtmessage();
        return true;
    }
    return CCustomDialog::OnCommand(wParam, lParam);
}

void CCustomMessageBox::OnSetfocusTxtmessage()
{
    // The text is never shown selected: caret at the end, in view.
    m_messageField.SetSel(-1, -1);
    m_messageField.SetSel(static_cast<int>(m_messageField.GetWindowText().size()),
                          static_cast<int>(m_messageField.GetWindowText().size()));
    m_messageField.ScrollCaret();
}
