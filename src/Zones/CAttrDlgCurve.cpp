/*
 * Binds the three colour pickers to the curve template's controls; the base exchange runs first,
 * and no validation is added here.
 */
#include "Zones/CAttrDlgCurve.h"

#include "Zones/AttrDlgIds.h"
#include "platform/gui/CDataExchange.h"

CAttrDlgCurve::CAttrDlgCurve(CWnd* parent) : CAttrDlg(zonedlg::kCurveTemplate, parent)
{
}

void CAttrDlgCurve::DoDataExchange(CDataExchange* exchange)
{
    CAttrDlg::DoDataExchange(exchange);
    DDX_Control(exchange, zonedlg::kCurveBack, m_backPicker);
    DDX_Control(exchange, zonedlg::kCurveBorder, m_borderPicker);
    DDX_Control(exchange, zonedlg::kCurveLine, m_linePicker);
}
