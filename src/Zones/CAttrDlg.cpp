#include "Zones/CAttrDlg.h"

#include "Zones/CZonesApp.h"
#include "widgets/CManageDllResourceState.h"

CAttrDlg::CAttrDlg(UINT resourceId, CWnd* parent) : CCustomDialog(resourceId, parent)
{
}

int CAttrDlg::DoModal()
{
    CManageDllResourceState resources(CZonesApp::Module());
    return CCustomDialog::DoModal();
}
