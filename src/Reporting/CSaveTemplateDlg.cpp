/*
 * Builds and runs the dialog that asks for a template's title and application. The constructor
 * registers the layout, DoModal or CreateModeless opens it, and OnInitDialog fills the controls
 * from m_title and m_app. The caller therefore sets those members, and m_pMeasurements, before
 * opening and reads the first two back afterwards. OnCommand keeps m_app in step with the box
 * while the dialog is up, and OnOK closes it only when both values are there.
 */
#include "Reporting/CSaveTemplateDlg.h"

#include "Presets/CApplication.h"
#include "Reporting/ReportingModule.h"
#include "commonui/LocalizedText.h"
#include "platform/gui/CDataExchange.h"
#include "platform/gui/ComboBoxMessages.h"
#include "platform/gui/DialogTemplate.h"
#include "widgets/CManageDllResourceState.h"

#include <cstdint>
#include <mutex>
#include <utility>

namespace {

constexpr DWORD kSaveTemplateEditScroll = 0x0080;
constexpr DWORD kSaveTemplateMultiline = 0x2000;

void registerSaveTemplateDialog()
{
    // The constructor runs this for each dialog object, but the layout is registered once per
    // process. A second thread arriving meanwhile waits until that is done.
    static std::once_flag once;
    std::call_once(once, [] {
        DialogTemplate dialog;
        dialog.cx = 235;
        dialog.cy = 91;
        dialog.fontName = L"Arial";
        dialog.pointSize = 9;
        dialog.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
        dialog.items = {
            {L"Edit", L"", CSaveTemplateDlg::kTitleEditId, 89, 30, 138, 12,
             WS_VISIBLE | WS_TABSTOP | WS_BORDER | kSaveTemplateEditScroll},
            {L"ComboBox", L"", CSaveTemplateDlg::kAppBoxId, 89, 47, 139, 54,
             WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT},
            {L"Button", L"Save Template", IDOK, 7, 66, 69, 18, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {L"Button", L"Cancel", IDCANCEL, 159, 66, 69, 18, WS_VISIBLE | WS_TABSTOP},
            {L"Static", L"Template Title", CSaveTemplateDlg::kTitleLabelId, 7, 32, 78, 8, WS_VISIBLE},
            {L"Static", L"Save to Application", CSaveTemplateDlg::kAppLabelId, 7, 49, 78, 8, WS_VISIBLE},
            {L"Button", L"Discard Template Changes", CSaveTemplateDlg::kDiscardId, 82, 66, 69, 18,
             WS_VISIBLE | WS_TABSTOP | kSaveTemplateMultiline},
        };
        platform::gui::registerDialogTemplate(ReportingModule(), CSaveTemplateDlg::kTemplateId, std::move(dialog));
    });
}

} // namespace

// The base class is given just the template's number, so registering in the body is early enough:
// the layout is needed when the dialog is opened.
CSaveTemplateDlg::CSaveTemplateDlg(CWnd* parent) : CCustomDialog(kTemplateId, parent)
{
    registerSaveTemplateDialog();
}

int CSaveTemplateDlg::DoModal()
{
    // A named local, so that it lasts through the whole modal loop and ends when DoModal returns.
    CManageDllResourceState resources(ReportingModule());
    return CCustomDialog::DoModal();
}

BOOL CSaveTemplateDlg::CreateModeless(CWnd* parent)
{
    // Here it covers the creation only; it ends on return while the dialog stays open.
    CManageDllResourceState resources(ReportingModule());
    return CDialog::Create(kTemplateId, parent);
}

void CSaveTemplateDlg::DoDataExchange(CDataExchange* exchange)
{
    CCustomDialog::DoDataExchange(exchange);
    // Ties m_appBox to its control, so the member can't be used on the box before an exchange has
    // run.
    DDX_Control(exchange, static_cast<int>(kAppBoxId), m_appBox);
    DDX_Text(exchange, static_cast<int>(kTitleEditId), m_title);
}

BOOL CSaveTemplateDlg::OnInitDialog()
{
    CCustomDialog::OnInitDialog();
    SetWindowText(GetStr("savetemplate.title.save").str());
    // Shows m_title in the edit field and comes before the first use of m_appBox, which the same
    // exchange binds.
    UpdateData(false);
    m_appBox.ResetContent();
    // Without measurements the box stays empty, and m_app keeps what the caller put in.
    if (!m_pMeasurements)
        return true;
    for (int app = firstClinicalApp; app <= lastClinicalApp; ++app) {
        const CApplication application(static_cast<clinicalApps>(app));
        if (!application.isAvailable())
            continue;
        // The box sorts by name, so the position returned says nothing about the application. Its
        // number is stored as item data, which stays with the entry when later ones are sorted in
        // before it.
        const int item = m_appBox.AddString(application.getName());
        m_appBox.SetItemData(item, static_cast<std::uintptr_t>(app));
    }
    // A second pass, because positions are final only once all names are in. The match is made on
    // item data, not on the position.
    for (int i = 0; m_app != -1 && i < m_appBox.GetCount(); ++i)
        if (static_cast<int>(m_appBox.GetItemData(i)) == m_app)
            m_appBox.SetCurSel(i);
    return true;
}

BOOL CSaveTemplateDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(static_cast<LPARAM>(wParam));
    const UINT code = HIWORD(static_cast<LPARAM>(wParam));
    // m_app is updated at each change of selection, so OnOK can test the member without asking the
    // box. No selection gives -1.
    if (id == kAppBoxId && code == CBN_SELCHANGE) {
        const int selected = m_appBox.GetCurSel();
        m_app = selected < 0 ? -1 : static_cast<int>(m_appBox.GetItemData(selected));
        return true;
    }
    // Discarding skips the checks of OnOK, so it works with an empty title or no application.
    if (id == kDiscardId && code == BN_CLICKED) {
        EndDialog(kDiscard);
        return true;
    }
    return CCustomDialog::OnCommand(wParam, lParam);
}

// Reads the edit field directly, without an exchange. The title is trimmed before the test, so one
// made of spaces counts as missing.
void CSaveTemplateDlg::OnOK()
{
    if (CWnd* edit = GetDlgItem(static_cast<int>(kTitleEditId))) {
        CString typed(edit->GetWindowText());
        m_title = typed.Trim();
    }
    const CString title = GetStr("savetemplate.missinginfo");
    CString text;
    CWnd* anchor = nullptr;
    if (m_app == -1) {
        text = GetStr("savetemplate.missing.application");
        anchor = GetDlgItem(static_cast<int>(kAppBoxId));
    }
    // Tested second, so when both are missing the title's message and anchor replace those of the
    // application and one tip is shown. Once the title is filled in, the next try points at the
    // application box.
    if (m_title.IsEmpty()) {
        text = GetStr("savetemplate.missing.title");
        anchor = GetDlgItem(static_cast<int>(kTitleEditId));
    }
    // A set anchor means something is missing; returning without EndDialog keeps the dialog open
    // for another try.
    if (anchor) {
        SetToolTip(text.str().c_str(), title.str().c_str(), anchor, eIconWarning, kTipDuration);
        return;
    }
    SetToolTip(L"", title.str().c_str(), POINT{0, 0}, eIconWarning, kTipDuration);
    EndDialog(IDOK);
}
