#include "Patient/PatientExports.h"

#include "Patient/COptionsDlg.h"
#include "Patient/CPatientControlDlg.h"
#include "Patient/CPatientApp.h"
#include "Patient/CPatientVariableCollection.h"
#include "Patient/Patient.h"
#include "gps/IOrganRegister.h"
#include "platform/CString.h"
#include "sysutil/kvzLogger.h"

#include <array>
#include <utility>

namespace {

std::array<PatientDialogRun, 1>& patientDialogForms()
{
    static std::array<PatientDialogRun, 1> forms{[] {
        CPatientControlDlg menu(nullptr);
        return menu.DoModal();
    }};
    return forms;
}

void patientDialogShow(PatientDialogForm which, const wchar_t* name)
{
    const PatientDialogRun run = patientDialogForms()[static_cast<std::size_t>(which)];
    if (!run) {
        kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"The %s dialog has no form to show", name);
        return;
    }
    run();
}

} // namespace

PatientDialogRun SetPatientDialogForm(PatientDialogForm which, PatientDialogRun run)
{
    return std::exchange(patientDialogForms()[static_cast<std::size_t>(which)], std::move(run));
}

extern "C" {

int Create()
{
    return CPatientApp::instance().Create();
}

void Destroy()
{
    CPatientApp::instance().Destroy();
}

int ReleaseFilesForBackup()
{
    return CPatientApp::instance().ReleaseFilesForBackup();
}

int ReconnectPostBackup()
{
    CPatientApp::instance().Create();
    return 1;
}

int EditPatientStudy(const std::wstring& masterId)
{
    CEntity patient;
    CEntity study;
    if (masterId.empty()) {
        patient = Patient::GetCurrentPatient();
        study = Patient::GetCurrentStudy();
    } else {
        Patient::GetPatient(masterId, patient);
    }
    return Patient::EditPatientStudy(patient, study, masterId, false);
}

int ReloadCollection()
{
    CPatientVariableCollection* collection = Patient::GetCollection();
    return collection ? collection->LoadDisplaySettings() : 0;
}

void ShowPatientControl()
{
    patientDialogShow(PatientDialogForm::Control, L"patient control");
}

void ShowPatientOptions()
{
    COptionsDlg dialog(nullptr);
    dialog.DoModal();
}

void CopyPatientData(const std::wstring& fromFolder, const std::wstring& toFolder)
{
    IOrganRegister::CopyOrMergeOrgan(CString(fromFolder.c_str()), CString(toFolder.c_str()));
}

} // extern "C"
