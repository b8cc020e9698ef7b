#include "Zones/CAttrDlg.h"

#include "Zones/CZonesApp.h"
#include "widgets/CManageDllResourceState.h"

CAttrDlg::CAttrDlg(UINT resourceId, CWnd* parent) : CCustomDialog(resourceId, parent)
{
    // The caption names these small dialogs; a title label would lie over their first controls.
    m_showTitle = 0;
}

int CAttrDlg::DoModal()
{
    CManageDllResourceState resources(CZonesApp::Module());
    return CCustomDialog::DoModal();
}
