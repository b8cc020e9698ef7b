#pragma once

#include "platform/gui/CButton.h"
#include "platform/gui/CEdit.h"
#include "widgets/IMultiLineEdit.h"

// WM_APP+1 to a report page from a field's picker button: wParam the
// field's window handle, lParam 0.
inline constexpr UINT WM_REPORT_PICK_MEASUREMENT = WM_APP + 1;

// An edit field of the report pages. A field may carry a small flat button
// at its top right through which the operator picks a measurement for it:
// the button posts WM_REPORT_PICK_MEASUREMENT to the page. While an editable
// field has the focus, the system state says that text entry is in
// progress. Several lines break with "\r\n". GUI thread.
class CCustomEdit : public IMultiLineEdit<CEdit> {
public:
    static constexpr UINT kPickerButtonId = 1;
    static constexpr int kPickerButtonSize = 13;

    CCustomEdit() = default;

    // Set before the window is created.
    void SetPickerButton(bool wanted) { m_pickerWanted = wanted; }
    bool HasPickerButtonFlag() const { return m_pickerWanted; }
    CButton& GetPickerButton() { return m_pickerButton; }

protected:
    int OnCreate() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;
    void OnSetFocus(CWnd* oldWindow) override;
    void OnKillFocus(CWnd* newWindow) override;

private:
    void TellTextEntry(bool entering);

    CButton m_pickerButton;
    bool m_pickerWanted = false;
};
