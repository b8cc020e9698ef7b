#include "Patient/Patient.h"

#include "Patient/CPatientCreateDlg.h"
#include "Patient/CPatientVariableCollection.h"
#include "Patient/CStudyLUT.h"
#include "Patient/PatientCallbacks.h"
#include "Patient/PatientDlgControl.h"
#include "Patient/PatientErrors.h"
#include "Patient/PatientExports.h"
#include "Patient/PatientFolders.h"
#include "foundation/osUtils.h"
#include "platform/CString.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/DialogResults.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/sysutil.h"

#include <memory>

void Patient::SetPatientStudy(const CEntity& patient, const CEntity& study, bool flag)
{
    if (CPatientVariableCollection* collection = GetCollection()) {
        const CEntity previousPatient = GetPatient();
        const CEntity previousStudy = GetStudy();
        collection->SetPatientStudy(patient, study);
        sysutil::WriteProfileInt(kSettingsSection, L"ImageCounter", study.GetValueInt(L"imagecount", 0));
        if (CreateStudyCallback created = GetCreateStudyCallback())
            created(previousPatient, previousStudy, flag);
        DeleteFileUnderLock(GetTempPatient().GetPath());
        DeleteFileUnderLock(GetTempStudy().GetPath());
    }
    UpdateActionState();
    ReloadCollection();
}

int Patient::EditPatientStudy(CEntity& patient, CEntity& study, const std::wstring& pidText, bool assign)
{
    if (study.IsValid()) {
        LogCallingThread(__FILE__, __func__, __LINE__, L"EditPatientStudy called from thread %d");
        study.SetValue(L"imagecount", sysutil::GetProfileIntW(kSettingsSection, L"ImageCounter", 0));
        study.Save();
    }
    CPatientCreateDlg dialog(AfxGetMainWnd());
    dialog.m_examType = CString(study.GetValueString(L"exam_type", L"Generic").c_str()).TrimLeft().str();
    dialog.m_assign = assign;
    dialog.m_patient = patient;
    dialog.m_study = study;
    dialog.m_pidText = pidText;
    int result = dialog.DoModal();
    if (result == IDCANCEL) {
        if (dialog.m_endExam)
            result = 10;
    } else {
        SetPatientStudy(dialog.m_patient, dialog.m_study, assign);
        patient = dialog.m_patient;
        study = dialog.m_study;
        sysutil::WriteProfileStringW(kSettingsSection, L"LastPatientID",
                                     patient.GetValueString(L"MasterID", L"").c_str());
        sysutil::WriteProfileStringW(kSettingsSection, L"LastStudyID", study.GetValueString(L"ID", L"").c_str());
    }
    SetPatientDlgHwnd(nullptr);
    if (PostClosePatientWndCallback closed = GetPostClosePatientWndCallback())
        closed();
    return result;
}

void Patient::SetStudyStatus(const std::wstring& sid, const std::wstring& pid, const std::wstring& examType,
                             const std::wstring& requiredStatus, const std::wstring& newStatus)
{
    const std::shared_ptr<CStudyLUT> studies = CStudyLUT::getInstance();
    if (!studies)
        return;
    studies->SetStatus(sid, pid, examType, requiredStatus, newStatus);
    studies->Requiry();
    while (studies->IsProcessing())
        osUtils::sleep(10);
}
