#pragma once

#include "Zones/CAttrDlg.h"

#include "platform/gui/CComboBox.h"
#include "widgets/CColourPicker.h"

// What the text and number dialogs share: border sides, three colours, the
// font's face and size, and one option of their own (lastOptionId).
class CAttrDlgFontColour : public CAttrDlg {
public:
    CAttrDlgFontColour(UINT resourceId, CWnd* parent, UINT lastOptionId);

    // The font attributes (CZone::MakeFontAttributes), in and out.
    int m_fontAttributes = 0;
    // Set for a variable the zone does not have: its controls are disabled.
    bool m_noFont = false;
    bool m_noBkgColor = false;
    bool m_noBorderColor = false;
    bool m_noTextColor = false;
    bool m_noBorderStyle = false;
    bool m_noLastOption = false;
    // The sides of "Border style": bits 0 (left) to 3 (bottom).
    int m_left = 0;
    int m_top = 0;
    int m_right = 0;
    int m_bottom = 0;
    CColourPicker m_bkgPicker;
    CColourPicker m_borderPicker;
    CColourPicker m_textPicker;
    CComboBox m_face;
    CComboBox m_size;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    // Packs the selected face and size; no selection gives -1.
    void OnOK() override;

private:
    void Disable(UINT id, bool disable);

    UINT m_lastOptionId;
};
