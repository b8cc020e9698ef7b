#include "Patient/CPatientControlDlg.h"

#include "Patient/PatientClearStudy.h"
#include "Patient/PatientExports.h"
#include "Patient/PatientLifeCycle.h"
#include "Patient/PatientModule.h"
#include "Patient/PatientReview.h"
#include "platform/gui/DialogResults.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/GuiMessages.h"
#include "widgets/CManageDllResourceState.h"

#include <mutex>
#include <utility>

namespace {

void registerControlTemplate()
{
    static std::once_flag once;
    std::call_once(once, [] {
        using C = CPatientControlDlg;
        constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP;
        DialogTemplate dialog;
        dialog.cx = 154;
        dialog.cy = 94;
        dialog.fontName = L"Arial";
        dialog.pointSize = 8;
        dialog.style = WS_POPUP;
        dialog.items = {
            {L"Button", L"Edit", C::kEditId, 7, 7, 66, 14, kButton},
            {L"Button", L"End Exam", C::kEndExamId, 81, 7, 66, 14, kButton},
            {L"Button", L"Clear Exam/New ID", C::kClearExamNewIdId, 7, 28, 66, 14, kButton},
            {L"Button", L"End Exam/New ID", C::kEndExamNewIdId, 81, 28, 66, 14, kButton},
            {L"Button", L"Review", C::kReviewId, 44, 48, 66, 14, kButton},
            {L"Button", L"Cancel", IDCANCEL, 97, 73, 50, 14, kButton},
        };
        platform::gui::registerDialogTemplate(PatientModule(), C::kTemplateId, std::move(dialog));
    });
}

} // namespace

CPatientControlDlg::CPatientControlDlg(CWnd* parent) : CCustomDialog(kTemplateId, parent)
{
    registerControlTemplate();
}

int CPatientControlDlg::DoModal()
{
    CManageDllResourceState resources(PatientModule());
    return CCustomDialog::DoModal();
}

void CPatientControlDlg::Close(bool hide)
{
    if (hide)
        ShowWindow(SW_HIDE);
    EndDialog(0);
}

void CPatientControlDlg::OnEdit()
{
    Close(true);
    EditPatientStudy(L"");
}

void CPatientControlDlg::OnEndExam()
{
    Close(false);
    EndPatientStudy();
}

void CPatientControlDlg::OnClearExamNewId()
{
    Close(true);
    ClearPatientStudy();
    EndPatientStudy();
    EditPatientStudy(L"");
}

void CPatientControlDlg::OnEndExamNewId()
{
    Close(true);
    EndPatientStudy();
    EditPatientStudy(L"");
}

void CPatientControlDlg::OnReview()
{
    Close(false);
    ReviewCurrentPatient();
}

BOOL CPatientControlDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case kEditId: OnEdit(); return true;
        case kEndExamId: OnEndExam(); return true;
        case kClearExamNewIdId: OnClearExamNewId(); return true;
        case kEndExamNewIdId: OnEndExamNewId(); return true;
        case kReviewId: OnReview(); return true;
        default: break;
        }
    }
    return CCustomDialog::OnCommand(wParam, lParam);
}
