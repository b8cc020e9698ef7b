#pragma once

#include "platform/CString.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CEdit.h"
#include "platform/gui/CFont.h"
#include "platform/gui/CStatic.h"
#include "widgets/CCustomDialog.h"

#include <array>

// Asks for the six sensor offsets and the six base offsets of a probe sensor
// that needs them entered by hand, and appends them to the user settings'
// probe calibration file.
class CGPSProbeWarn : public CCustomDialog {
public:
    static constexpr UINT kTemplateId = 11;
    static constexpr UINT kFirstEdit = 1090;  // sensor X, Y, Z, A, E, R, then base X ... R
    static constexpr int kEditCount = 12;
    static constexpr UINT kSerial = 1102;
    static constexpr UINT kMessage1 = 1103;
    static constexpr UINT kMessage2 = 1104;
    static constexpr UINT kSupportInfo = 1105;
    static constexpr UINT kIcon = 1037;

    explicit CGPSProbeWarn(CWnd* parent = nullptr);
    ~CGPSProbeWarn() override;

    // Runs with the zones library's dialog templates.
    int DoModal() override;

    // A text counts as entered when it is a whole number other than 999.
    static double NumberOf(const wchar_t* text);

    int m_serial = 0;
    // 1 once the values were saved.
    int m_result = 0;
    std::array<CString, kEditCount> m_values;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

private:
    void UpdateCalibrateButton();
    bool SaveValues() const;

    std::array<CEdit, kEditCount> m_edits;
    CFont m_serialFont;
    CStatic m_icon;
    CBitmap m_iconBitmap;
};
