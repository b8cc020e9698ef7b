#pragma once

#include "widgets/CCustomDialog.h"

// The base of the zone property dialogs: a modal dialog from the zones
// library's own templates.
class CAttrDlg : public CCustomDialog {
public:
    CAttrDlg(UINT resourceId, CWnd* parent);

    // 1 for OK, 2 for Cancel; -1 when the template is missing.
    int DoModal() override;
};
