/*
 * Binds the one trace colour picker; no other control of the template takes part in this class's
 * exchange.
 */
#include "Zones/CAttrDlgDopScale.h"

#include "Zones/AttrDlgIds.h"
#include "platform/gui/CDataExchange.h"

CAttrDlgDopScale::CAttrDlgDopScale(CWnd* parent) : CAttrDlg(zonedlg::kDopScaleTemplate, parent)
{
}

void CAttrDlgDopScale::DoDataExchange(CDataExchange* exchange)
{
    CAttrDlg::DoDataExchange(exchange);
    DDX_Control(exchange, zonedlg::kTraceLineColour, m_tracePicker);
}
