/*
 * Adds the title check to the shared dialog and names it as the option that m_noLastOption
 * disables.
 */
#include "Zones/CAttrDlgText.h"

#include "Zones/AttrDlgIds.h"
#include "platform/gui/CDataExchange.h"

CAttrDlgText::CAttrDlgText(CWnd* parent) : CAttrDlgFontColour(zonedlg::kTextTemplate, parent, zonedlg::kShowTitle)
{
}

void CAttrDlgText::DoDataExchange(CDataExchange* exchange)
{
    CAttrDlgFontColour::DoDataExchange(exchange);
    DDX_Check(exchange, zonedlg::kShowTitle, m_titleShown);
}
