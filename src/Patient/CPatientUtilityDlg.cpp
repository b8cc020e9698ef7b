#include "Patient/CPatientUtilityDlg.h"

#include "Patient/CPatientLUT.h"
#include "Patient/PatientModule.h"
#include "commonui/LocalizedText.h"
#include "commonui/utilsOrvena.h"
#include "platform/gui/CButton.h"
#include "platform/gui/CEdit.h"
#include "platform/gui/CStatic.h"
#include "platform/gui/CWaitCursor.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/GuiMessages.h"
#include "platform/gui/MessageBox.h"
#include "widgets/CManageDllResourceState.h"

#include <cwctype>
#include <mutex>

namespace {

void registerUtilityTemplate()
{
    static std::once_flag once;
    std::call_once(once, [] {
        using U = CPatientUtilityDlg;
        DialogTemplate dialog;
        dialog.cx = 227;
        dialog.cy = 114;
        dialog.caption = L"Patient Utility";
        dialog.fontName = L"Arial";
        dialog.pointSize = 8;
        dialog.items = {
            {L"Button", L"LUT Management", 0xFFFF, 7, 7, 156, 100, WS_VISIBLE | BS_GROUPBOX},
            {L"Button", L"Create Patient LUT", U::kCreateLutId, 14, 21, 66, 14, WS_VISIBLE | WS_TABSTOP},
            {L"Button", L"Generate Patients", U::kGeneratePatientsId, 14, 39, 66, 14, WS_VISIBLE | WS_TABSTOP},
            {L"Edit", L"", U::kPatientCountId, 86, 39, 70, 14, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_NUMBER},
            {L"Button", L"Execute SQL", U::kExecuteSqlId, 14, 57, 66, 14, WS_VISIBLE | WS_TABSTOP},
            {L"Edit", L"", U::kStatementId, 14, 74, 142, 27,
             WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN},
            {L"Button", L"Close", IDOK, 170, 7, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {L"Button", L"Cancel", IDCANCEL, 170, 23, 50, 14, WS_TABSTOP | WS_DISABLED},
        };
        platform::gui::registerDialogTemplate(PatientModule(), CPatientUtilityDlg::kTemplateId, std::move(dialog));
    });
}

// The leading digits of the count field; 0 without any.
int utilityPatientCount(const std::wstring& text)
{
    int count = 0;
    for (std::size_t at = 0; at < text.size() && std::iswdigit(text[at]) && count < 1000000; ++at)
        count = count * 10 + (text[at] - L'0');
    return count;
}

} // namespace

CPatientUtilityDlg::CPatientUtilityDlg(CWnd* parent) : CDialog(kTemplateId, parent)
{
    registerUtilityTemplate();
}

int CPatientUtilityDlg::DoModal()
{
    CManageDllResourceState resources(PatientModule());
    return CDialog::DoModal();
}

BOOL CPatientUtilityDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case kCreateLutId:
            OnCreateLut();
            return true;
        case kGeneratePatientsId:
            OnGeneratePatients();
            return true;
        case kExecuteSqlId:
            OnExecuteSql();
            return true;
        default:
            break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CPatientUtilityDlg::OnCreateLut()
{
    CWaitCursor wait;
    // Obtaining the table makes the index with its tables when it is missing.
    CPatientLUT::getInstance();
}

void CPatientUtilityDlg::OnGeneratePatients()
{
    CWaitCursor wait;
    CWnd* field = GetDlgItem(kPatientCountId);
    const int count = field ? utilityPatientCount(field->GetWindowText()) : 0;
    if (const auto table = CPatientLUT::getInstance())
        table->Populate(count);
}

void CPatientUtilityDlg::OnExecuteSql()
{
    CWnd* field = GetDlgItem(kStatementId);
    const std::wstring statement = field ? field->GetWindowText() : std::wstring();
    const auto table = CPatientLUT::getInstance();
    const bool done = table && table->SQL(IndexStatement{statement, {}});
    const CString text = GetStr(done ? "patient.patienttestdlg.sqlokmsg" : "patient.patienttestdlg.sqlfailmsg");
    platform::gui::MessageBox(GetSafeHwnd(), text.str(), utilsOrvena::GetProductName().str(),
                              MB_OK | (done ? MB_ICONINFORMATION : MB_ICONWARNING));
}
