#pragma once

#include "platform/CString.h"
#include "platform/CStringArray.h"
#include "platform/gui/GdiTypes.h"
#include "platform/gui/SysColor.h"
#include "widgets/CXButton.h"
#include "widgets/CXCheckbox.h"
#include "widgets/CXRadioButton.h"

#include <memory>
#include <vector>



// What the extended list keeps for one cell: its kind (text, check box,
// radio button, drop list, editor, button, progress bar), its colours and
// flags. The record owns the cell's in-cell controls.
struct XLISTCTRLDATA {
    virtual ~XLISTCTRLDATA() = default;

    int bEnabled = 1;
    int bAllowUserInput = 1;
    int bBold = 0;
    int bModified = 0;
    int nImage = -1;
    int bCombo = 0;
    int bSort = 0;
    // The caller's entries; they must outlive the cell.
    CStringArray* psa = nullptr;
    int nComboListHeight = 10;
    int nInitialComboSel = -1;
    int bEdit = 0;
    std::unique_ptr<CXButton> pButton;
    int bItemHasButtons = 0;
    UINT nTextAlignment = static_cast<UINT>(-1);
    COLORREF crText = GetSysColor(COLOR_WINDOWTEXT);
    COLORREF crBackground = GetSysColor(COLOR_WINDOW);
    int bShowProgress = 0;
    int nProgressPercent = 0;
    CString strProgressText;
    int bShowProgressMessage = 1;
    std::unique_ptr<CXCheckbox> pCheckbox;
    std::unique_ptr<CXRadioButton> pRadio;
    int nRadioGroup = -1;
    int bItemHasCheckboxes = 0;
    int bItemHasRadioButtons = 0;
    DWORD dwItemData = 0;
};

// One item's cells: a record per column of the moment the item was
// inserted. A column inserted later has no record in that item; deleting a
// column removes its record, so each record stays with its column.
using XListCtrlCells = std::vector<std::unique_ptr<XLISTCTRLDATA>>;
