#include "Zones/CAttrDlgGain.h"

#include "Zones/AttrDlgIds.h"
#include "platform/gui/CDataExchange.h"

CAttrDlgGain::CAttrDlgGain(CWnd* parent) : CAttrDlg(zonedlg::kGainTemplate, parent)
{
}

void CAttrDlgGain::DoDataExchange(CDataExchange* exchange)
{
    CAttrDlg::DoDataExchange(exchange);
    DDX_Control(exchange, zonedlg::kCurveColour, m_curvePicker);
    // The time-out is only taken when it validates: a refused one leaves the member as it was.
    int timeout = m_hideTimeout;
    DDX_Text(exchange, zonedlg::kHideTimeout, timeout);
    DDV_MinMaxInt(exchange, timeout, 0, kMaxHideTimeout);
    if (!exchange->m_failed)
        m_hideTimeout = timeout;
}
