#include "Patient/PatientLifeCycle.h"

#include "Patient/CPatientApp.h"
#include "Patient/CStudyLUT.h"
#include "Patient/Patient.h"
#include "Patient/PatientCallbacks.h"
#include "Patient/PatientErrors.h"
#include "Patient/PatientFolders.h"
#include "Patient/PatientItemCount.h"
#include "Patient/PatientQuestion.h"
#include "Patient/WorklistSources.h"
#include "commonui/BalloonMessageService.h"
#include "commonui/LocalizedText.h"
#include "commonui/utilsOrvena.h"
#include "platform/gui/DialogResults.h"
#include "platform/gui/MessageBox.h"
#include "sysutil/sysutil.h"

#include <set>
#include <string>
#include <thread>

namespace {

// 1: the operator is only reminded to review the worksheet, and nothing
// ends; 2: reminded at the next end.
bool endStudyWorksheetReviewPending()
{
    const int review = sysutil::GetProfileIntW(Patient::kSettingsSection, L"ForceWorksheetReview", 0);
    if (review == 1) {
        BalloonMessageService(__FILE__, __func__, __LINE__, true, BalloonMessageService::eInformation)(
            GetStr("balloon.worksheetreview.header").str().c_str(), L"%s",
            GetStr("balloon.reviewworksheetreminder.msg").str());
        return true;
    }
    if (review == 2)
        sysutil::WriteProfileInt(Patient::kSettingsSection, L"ForceWorksheetReview", 1);
    return false;
}

// A patient without a name, a date of birth or anything but its record.
bool endStudyPatientIsBlank(const CEntity& patient)
{
    return patient.GetValueString(L"LastName", L"").empty() && patient.GetValueString(L"FirstName", L"").empty() &&
           patient.GetValueDateTime(L"DOB").GetStatus() != COleDateTime::valid &&
           !PatientHasData(Patient::GetPatientLocation(patient));
}

void endStudyCallHost()
{
    if (EndStudyCallback ended = GetEndStudyCallback())
        ended();
}

} // namespace

extern "C" void EndPatientStudy()
{
    if (endStudyWorksheetReviewPending())
        return;
    CEntity study = Patient::GetStudy();
    if (study.IsValid()) {
        LogCallingThread(__FILE__, __func__, __LINE__, L"EndPatientStudy called from thread %d");
        study.SetValue(L"imagecount", sysutil::GetProfileIntW(Patient::kSettingsSection, L"ImageCounter", 0));
        study.Save();
    }
    endStudyCallHost();
    if (const std::shared_ptr<IWorklistProvider> worklist = GetWorklistProvider())
        worklist->OnStudyEnded(Patient::GetCurrentPatient(), Patient::GetCurrentStudy());
    sysutil::WriteProfileStringW(Patient::kSettingsSection, L"LastPatientID", L"");
    sysutil::WriteProfileStringW(Patient::kSettingsSection, L"LastStudyID", L"");
    CPatientApp::instance().CountEndedStudy();
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"ImageCounter", 0);

    const CEntity patient = Patient::GetPatient();
    const std::wstring masterId = patient.GetValueString(L"MasterID", L"");
    const std::wstring examType = study.GetValueString(L"exam_type", L"Generic");
    HandleDefaultPatient(1, 1);
    const std::wstring studyId = StudyID(study.GetValueDateTime(L"time"), examType);
    if (patient.IsValid() || study.IsValid())
        Patient::SetPatientStudy(CEntity(), CEntity(), false);

    const std::wstring studyPath = study.GetPath();
    if (Patient::GetItemCount(study) == 0) {
        if (studyPath == Patient::GetCurrentStudy().GetPath())
            return;
        Patient::DeleteStudy(studyPath);
        if (endStudyPatientIsBlank(patient))
            Patient::DeletePatients(std::set<std::wstring>{patient.GetPath()});
        return;
    }
    if (studyPath.find(L".~default") != std::wstring::npos)
        return;
    Patient::ExportEndedExam(patient, study);
    if (const std::shared_ptr<CStudyLUT> studies = CStudyLUT::getInstance())
        studies->SetStatus(studyId, masterId, examType, L"", L"Unreviewed");
}

extern "C" int HandleDefaultPatient(int ending, int noCancel)
{
    int result = 3;
    if (!Patient::IsDefaultPatient() || GetItemCount() <= 0) {
        result = 3;
    } else if (utilsOrvena::AppExiting) {
        result = ending ? 3 : 2;
    } else {
        const int answer = AskPatientQuestion("patient.movedefaultdlg.movemsg", noCancel ? MB_YESNO : MB_YESNOCANCEL);
        if (answer == IDYES) {
            result = AssignExam(ending) ? 2 : 0;
        } else if (answer == IDNO) {
            endStudyCallHost();
            std::this_thread::yield();
            Patient::DeletePatients(std::set<std::wstring>{Patient::GetDefaultPatientPath()});
            result = 1;
        } else {
            result = ending ? 3 : 2;
        }
    }
    if (PostHandleDefaultPatientCallback handled = patientcallbacks::PostHandleDefaultPatient())
        handled();
    return result;
}
