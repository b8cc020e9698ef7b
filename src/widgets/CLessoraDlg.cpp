#include "widgets/CLessoraDlg.h"

#include "commonui/LocalizedText.h"
#include "platform/gui/DialogTemplate.h"
#include "sysutil/sysutil.h"
#include "widgets/CWidgetsApp.h"

#include <mutex>

namespace {

constexpr const wchar_t* kLessoraSection = L"Settings\\Lessora";
constexpr const wchar_t* kAuthorEntry = L"AuthorName";
constexpr const wchar_t* kTitleEntry = L"VideoTitle";
constexpr const wchar_t* kDescriptionEntry = L"VideoDescription";

DialogTemplate lessoraTemplate()
{
    DialogTemplate dialog;
    dialog.cx = 270;
    dialog.cy = 178;
    dialog.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
    // Below the title label that the dialog base puts at the top.
    dialog.items = {
        {L"Static", L"Author Name:", 0xFFFF, 10, 50, 70, 10, WS_VISIBLE},
        {L"Edit", L"", CLessoraDlg::kAuthorId, 85, 48, 175, 14, WS_VISIBLE | WS_TABSTOP},
        {L"Static", L"Video Title:", 0xFFFF, 10, 70, 70, 10, WS_VISIBLE},
        {L"Edit", L"", CLessoraDlg::kTitleId, 85, 68, 175, 14, WS_VISIBLE | WS_TABSTOP},
        {L"Static", L"Video Description:", 0xFFFF, 10, 90, 70, 10, WS_VISIBLE},
        {L"Edit", L"", CLessoraDlg::kDescriptionId, 85, 88, 175, 60,
         WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN},
        {L"Button", L"Clear All", CLessoraDlg::kClearAllId, 10, 157, 60, 14, WS_VISIBLE | WS_TABSTOP},
        {L"Button", L"OK", IDOK, 145, 157, 55, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {L"Button", L"Cancel", IDCANCEL, 205, 157, 55, 14, WS_VISIBLE | WS_TABSTOP},
    };
    return dialog;
}

void registerLessoraTemplate()
{
    static std::once_flag once;
    std::call_once(once, [] {
        platform::gui::registerDialogTemplate(CWidgetsApp::Module(), CLessoraDlg::kTemplateId, lessoraTemplate());
    });
}

} // namespace

CLessoraDlg::CLessoraDlg(CWnd* parent) : CCustomDialog(kTemplateId, parent)
{
    registerLessoraTemplate();
}

void CLessoraDlg::DoDataExchange(CDataExchange* exchange)
{
    CCustomDialog::DoDataExchange(exchange);
    DDX_Text(exchange, kAuthorId, m_author);
    DDX_Text(exchange, kDescriptionId, m_description);
    DDX_Text(exchange, kTitleId, m_title);
}

BOOL CLessoraDlg::OnInitDialog()
{
    CCustomDialog::m_title = GetStr("lessoradlg.title");
    CCustomDialog::OnInitDialog();
    m_author = CString(sysutil::GetProfileStringW(kLessoraSection, kAuthorEntry, L""));
    m_title = CString(sysutil::GetProfileStringW(kLessoraSection, kTitleEntry, L""));
    m_description = CString(sysutil::GetProfileStringW(kLessoraSection, kDescriptionEntry, L""));
    UpdateData(false);
    return true;
}

void CLessoraDlg::OnOK()
{
    UpdateData(true);
    sysutil::WriteProfileStringW(kLessoraSection, kAuthorEntry, m_author);
    sysutil::WriteProfileStringW(kLessoraSection, kTitleEntry, m_title);
    sysutil::WriteProfileStringW(kLessoraSection, kDescriptionEntry, m_description);
    CCustomDialog::OnOK();
}

BOOL CLessoraDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(static_cast<LPARAM>(wParam)) == kClearAllId) {
        OnClearAll();
        return true;
    }
    return CCustomDialog::OnCommand(wParam, lParam);
}

void CLessoraDlg::OnClearAll()
{
    m_author = CString();
    m_description = CString();
    m_title = CString();
    UpdateData(false);
}
