/*
 * Maps two independent radio groups to m_distanceScale and m_timeScale as zero-based positions,
 * counted from each group's first button.
 */
#include "Zones/CAttrDlgMScale.h"

#include "Zones/AttrDlgIds.h"
#include "platform/gui/CDataExchange.h"

CAttrDlgMScale::CAttrDlgMScale(CWnd* parent) : CAttrDlg(zonedlg::kMScaleTemplate, parent)
{
}

void CAttrDlgMScale::DoDataExchange(CDataExchange* exchange)
{
    CAttrDlg::DoDataExchange(exchange);
    DDX_Radio(exchange, zonedlg::kHalfCm, m_distanceScale);
    DDX_Radio(exchange, zonedlg::kTenthSecond, m_timeScale);
}
