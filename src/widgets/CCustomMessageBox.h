#pragma once

#include "platform/gui/CEdit.h"
#include "widgets/CCustomDialog.h"

// The touch-screen calibration message: a read-only text under the fixed
// title "CALIBRATE TOUCH SCREEN", its OK button held disabled for a time.
// The caller runs it with this library's resources current.
class CCustomMessageBox : public CCustomDialog {
public:
    static constexpr std::uintptr_t kOkTimer = 1;

    explicit CCustomMessageBox(CWnd* parent = nullptr);

    void SetMessage(CString text) { m_message = std::move(text); }
    void SetOKTimeout(int milliseconds) { m_okTimeout = milliseconds; }
    void DisableOKButton(int milliseconds) { m_okTimeout = milliseconds; }

    BOOL OnInitDialog() override;

    CString m_message;
    int m_okTimeout = 0;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnTimer(std::uintptr_t id) override;
    void OnSetfocusTxtmessage();

private:
    CEdit m_messageField;
};
