/*
 * Moves the focus zone's colours, scale options and marker side between the members and the
 * template's controls, then disables what the zone lacks. The two m_no flags are read in
 * OnInitDialog, so they must be set before DoModal.
 */
#include "Zones/CAttrDlgFocus.h"

#include "Zones/AttrDlgIds.h"
#include "platform/gui/CDataExchange.h"

CAttrDlgFocus::CAttrDlgFocus(CWnd* parent) : CAttrDlg(zonedlg::kFocusTemplate, parent)
{
}

void CAttrDlgFocus::DoDataExchange(CDataExchange* exchange)
{
    CAttrDlg::DoDataExchange(exchange);
    DDX_Control(exchange, zonedlg::kDistanceMarkColour, m_distanceMarkPicker);
    DDX_Control(exchange, zonedlg::kFocusMarkerColour, m_focusMarkerPicker);
    DDX_Check(exchange, zonedlg::kDualSided, m_dualSided);
    // The radio group starts at kHalfCmGrid and m_grid is the position in it, so 1 stands for
    // kOneCmGrid.
    DDX_Radio(exchange, zonedlg::kHalfCmGrid, m_grid);
    DDX_Check(exchange, zonedlg::kMarkersRight, m_markersRight);
}

BOOL CAttrDlgFocus::OnInitDialog()
{
    CAttrDlg::OnInitDialog();
    if (m_noMarkerSide)
        if (CWnd* control = GetDlgItem(static_cast<int>(zonedlg::kMarkersRight)))
            control->EnableWindow(false);
    if (m_noDistanceScale)
        for (UINT id : {zonedlg::kDualSided, zonedlg::kHalfCmGrid, zonedlg::kOneCmGrid})
            if (CWnd* control = GetDlgItem(static_cast<int>(id)))
                control->EnableWindow(false);
    return true;
}
