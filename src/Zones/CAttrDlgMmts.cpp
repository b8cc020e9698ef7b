/*
 * Binds nine colour pickers to the measurement template, one control each. The base exchange runs
 * first, then the pickers in the order of their declaration; none depends on another, and the
 * class keeps no colour values apart from the pickers themselves.
 */
#include "Zones/CAttrDlgMmts.h"

#include "Zones/AttrDlgIds.h"
#include "platform/gui/CDataExchange.h"

CAttrDlgMmts::CAttrDlgMmts(CWnd* parent) : CAttrDlg(zonedlg::kMeasurementTemplate, parent)
{
}

void CAttrDlgMmts::DoDataExchange(CDataExchange* exchange)
{
    CAttrDlg::DoDataExchange(exchange);
    DDX_Control(exchange, zonedlg::kInnerEdge, m_innerEdge);
    DDX_Control(exchange, zonedlg::kOuterEdge, m_outerEdge);
    DDX_Control(exchange, zonedlg::kButtonBackground, m_background);
    DDX_Control(exchange, zonedlg::kSelectedBackground, m_selectedBackground);
    DDX_Control(exchange, zonedlg::kPushedBackground, m_pushedBackground);
    DDX_Control(exchange, zonedlg::kButtonText, m_text);
    DDX_Control(exchange, zonedlg::kSelectedText, m_selectedText);
    DDX_Control(exchange, zonedlg::kOtherBackground, m_otherBackground);
    DDX_Control(exchange, zonedlg::kTitles, m_titles);
}
