#include "widgets/CDisabledPropertySheet.h"

CDisabledPropertySheet::CDisabledPropertySheet(UINT captionId) : CCustomPropertySheet(captionId, nullptr, 0) {}

CDisabledPropertySheet::CDisabledPropertySheet(UINT captionId, CWnd* parent, UINT selectPage)
    : CCustomPropertySheet(captionId, parent, selectPage)
{
}

CDisabledPropertySheet::CDisabledPropertySheet(const wchar_t* caption, CWnd* parent, UINT selectPage)
    : CCustomPropertySheet(caption, parent, selectPage)
{
}

BOOL CDisabledPropertySheet::OnInitDialog()
{
    const BOOL result = CCustomPropertySheet::OnInitDialog();
    if (CTabCtrl* tabs = GetTabControl(); tabs && tabs->GetSafeHwnd())
        m_tabCtrl.SubclassDlgItem(tabs->GetDlgCtrlID(), this);
    return result;
}

BOOL CDisabledPropertySheet::PreTranslateMessage(MSG* msg)
{
    if (m_tabCtrl.GetSafeHwnd() && m_tabCtrl.TranslatePropSheetMsg(msg))
        return true;
    return CCustomPropertySheet::PreTranslateMessage(msg);
}
