#pragma once

#include "widgets/CCustomPropertySheet.h"
#include "widgets/CDisabledTabCtrl.h"

// A property sheet whose page tabs can be disabled by a mask.
class CDisabledPropertySheet : public CCustomPropertySheet {
public:
    explicit CDisabledPropertySheet(UINT captionId);
    CDisabledPropertySheet(UINT captionId, CWnd* parent, UINT selectPage);
    CDisabledPropertySheet(const wchar_t* caption, CWnd* parent, UINT selectPage);

    // Bit i set disables page tab i.
    void SetDisabledPages(UINT mask) { m_tabCtrl.SetMask(mask); }
    BOOL OnInitDialog() override;
    // The tab keys of the sheet skip disabled pages.
    BOOL PreTranslateMessage(MSG* msg) override;

    CDisabledTabCtrl m_tabCtrl;
};
