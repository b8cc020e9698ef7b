#pragma once

#include "platform/CString.h"
#include "platform/gui/CButton.h"
#include "platform/gui/CEdit.h"
#include "widgets/CCustomDialog.h"

// Asks for one line of text (at most 100 characters), optionally hidden as
// a password. OK stays disabled while the text is empty unless an empty
// text is allowed.
class CGetStringDlg : public CCustomDialog {
public:
    static constexpr UINT kTemplateId = 2;
    static constexpr UINT kEditId = 1040;
    static constexpr UINT kPromptId = 1228;
    static constexpr int kMaxCharacters = 100;

    CGetStringDlg(CString caption, CString prompt, CString initial, CWnd* parent);

    int DoModal() override;
    CString GetData() { return m_data; }
    void SetCaption(CString caption) { m_caption = caption; }
    void SetPrompt(CString prompt) { m_prompt = prompt; }
    void SetInitialString(CString initial) { m_data = initial; }
    void SetPwEnabled(bool enabled) { m_pwEnabled = enabled; }
    void SetAllowZeroLength(bool allow) { m_allowZeroLength = allow; }
    // Stores the flag and writes it as the profile value "PWEntered"
    // (section "Settings").
    void SetPwEnteredIsValid(bool valid);
    // Reads "PWEntered" and reports false whatever it holds.
    bool GetPwEntered();

    CString m_data;
    CString m_prompt;
    CString m_caption;
    CButton m_okButton;
    bool m_pwEnabled = false;
    bool m_allowZeroLength = false;
    bool m_pwEnteredIsValid = false;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnChangeName();

private:
    CEdit m_edit;
    bool m_initialising = false;
};
