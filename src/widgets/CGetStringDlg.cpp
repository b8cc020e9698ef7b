/*
 * Runs a small modal prompt for one line of text and keeps the OK button in step with what is
 * typed. Each change of the edit field goes through OnCommand to OnChangeName, which copies the
 * text into m_data and enables or disables OK. Caption, prompt, initial text and options have to
 * be set before DoModal, because OnInitDialog applies them.
 */
#include "widgets/CGetStringDlg.h"

#include "platform/gui/CEdit.h"
#include "platform/gui/CStatic.h"
#include "platform/gui/DialogTemplate.h"
#include "sysutil/sysutil.h"
#include "widgets/CManageDllResourceState.h"
#include "widgets/CWidgetsApp.h"

#include <mutex>

namespace {

void registerStringEntryTemplate()
{
    static std::once_flag once;
    std::call_once(once, [] {
        DialogTemplate dialog;
        dialog.cx = 178;
        dialog.cy = 46;
        dialog.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
        dialog.items = {
            {L"Edit", L"", CGetStringDlg::kEditId, 89, 8, 81, 13, WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL},
            {L"Button", L"OK", IDOK, 95, 30, 38, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {L"Button", L"Cancel", IDCANCEL, 136, 30, 38, 14, WS_VISIBLE | WS_TABSTOP},
            {L"Static", L"Module name:", CGetStringDlg::kPromptId, 6, 10, 79, 8, WS_VISIBLE | SS_RIGHT},
        };
        platform::gui::registerDialogTemplate(CWidgetsApp::Module(), CGetStringDlg::kTemplateId, dialog);
    });
}

} // namespace

CGetStringDlg::CGetStringDlg(CString caption, CString prompt, CString initial, CWnd* parent)
    : CCustomDialog(kTemplateId, parent), m_data(initial), m_prompt(prompt), m_caption(caption)
{
    registerStringEntryTemplate();
}

int CGetStringDlg::DoModal()
{
    // Has to live for the whole modal run, so it is a local that ends only after the base call has
    // returned.
    CManageDllResourceState resources;
    return CCustomDialog::DoModal();
}

void CGetStringDlg::DoDataExchange(CDataExchange* exchange)
{
    CCustomDialog::DoDataExchange(exchange);
    DDX_Control(exchange, IDOK, m_okButton);
    DDX_Control(exchange, kEditId, m_edit);
    if (!exchange->m_bSaveAndValidate)
        m_edit.SendMessage(EM_LIMITTEXT, kMaxCharacters, 0);
    DDX_Text(exchange, kEditId, m_data);
    DDX_Text(exchange, kPromptId, m_prompt);
}

BOOL CGetStringDlg::OnInitDialog()
{
    // The edit field reports the initial text as a change; the members are
    // read back only once every control holds its text.
    m_initialising = true;
    CCustomDialog::OnInitDialog();
    UpdateData(false);
    m_initialising = false;
    // Changes reported during the set-up were ignored, so the OnChangeName call below settles the
    // button's first state from the initial text.
    m_okButton.EnableWindow(false);
    if (m_pwEnabled)
        m_edit.SetPasswordChar(L'*');
    SetWindowText(m_caption.str());
    OnChangeName();
    return true;
}

BOOL CGetStringDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(static_cast<LPARAM>(wParam)) == kEditId && HIWORD(static_cast<LPARAM>(wParam)) == EN_CHANGE) {
        if (!m_initialising)
            OnChangeName();
        return true;
    }
    return CCustomDialog::OnCommand(wParam, lParam);
}

// m_data follows every edit, not just OK. After a cancel it may therefore hold typed text, and the
// caller has to look at DoModal's result before using GetData.
void CGetStringDlg::OnChangeName()
{
    UpdateData(true);
    m_okButton.EnableWindow(m_allowZeroLength || !m_data.IsEmpty());
}

// Takes the text over once more while the controls still exist; GetData is then valid after the
// dialog has closed.
void CGetStringDlg::OnOK()
{
    UpdateData(true);
    CCustomDialog::OnOK();
}

void CGetStringDlg::SetPwEnteredIsValid(bool valid)
{
    m_pwEnteredIsValid = valid;
    sysutil::WriteProfileInt(L"Settings", L"PWEntered", valid ? 1 : 0);
}

bool CGetStringDlg::GetPwEntered()
{
    // The stored flag is read, but what it should mean is not settled; the
    // answer stays false.
    sysutil::GetProfileIntW(L"Settings", L"PWEntered", 0);
    return false;
}
