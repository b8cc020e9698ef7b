#include "platform/gui/CDataExchange.h"

#include "platform/gui/CDialog.h"

void DDX_Text(CDataExchange* exchange, int id, CString& value)
{
    CWnd* control = exchange->m_pDlgWnd->GetDlgItem(id);
    if (!control)
        return;
    if (exchange->m_bSaveAndValidate)
        value = CString(control->GetWindowText());
    else
        control->SetWindowText(value.str());
}

void DDX_Control(CDataExchange* exchange, int id, CWnd& control)
{
    exchange->m_pDlgWnd->bindControl(id, control);
}
