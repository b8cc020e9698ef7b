#include "widgets/CCustomPropertyPage.h"

#include "commonui/LocalizedText.h"
#include "platform/gui/CDC.h"
#include "platform/gui/SysColor.h"

CCustomPropertyPage::CCustomPropertyPage(UINT templateId)
    : CPropertyPage(templateId), m_bkColor(GetSysColor(COLOR_BTNFACE))
{
}

CCustomPropertyPage::CCustomPropertyPage() : m_bkColor(GetSysColor(COLOR_BTNFACE)) {}

void CCustomPropertyPage::SetBkColor(COLORREF colour)
{
    m_bkColor = colour;
    m_useBkColor = 1;
}

BOOL CCustomPropertyPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    TranslateChildControls(GetSafeHwnd(), 0);
    return true;
}

void CCustomPropertyPage::OnSize(UINT type, int cx, int cy)
{
    CPropertyPage::OnSize(type, cx, cy);
    m_resizer.Move();
}

BOOL CCustomPropertyPage::OnEraseBkgnd(CDC* dc)
{
    if (m_useBkColor != 1)
        return CPropertyPage::OnEraseBkgnd(dc);
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(client, m_bkColor);
    return true;
}
