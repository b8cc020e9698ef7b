/*
 * Ties the button zone's two colour pickers to the controls of its template each time the dialog
 * exchanges data.
 */
#include "Zones/CAttrDlgButton.h"

#include "Zones/AttrDlgIds.h"
#include "platform/gui/CDataExchange.h"

CAttrDlgButton::CAttrDlgButton(CWnd* parent) : CAttrDlg(zonedlg::kButtonTemplate, parent)
{
}

void CAttrDlgButton::DoDataExchange(CDataExchange* exchange)
{
    CAttrDlg::DoDataExchange(exchange);
    DDX_Control(exchange, zonedlg::kButtonBackColour, m_backPicker);
    DDX_Control(exchange, zonedlg::kButtonTextColour, m_textPicker);
}
