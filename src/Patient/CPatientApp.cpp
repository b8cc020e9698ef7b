#include "Patient/CPatientApp.h"

#include "Patient/CPandavoStore.h"
#include "Patient/CPatientLUT.h"
#include "Patient/CPatientVariableCollection.h"
#include "Patient/CStudyLUT.h"
#include "Patient/ExportThreads.h"
#include "Patient/Patient.h"
#include "Patient/PatientDlgControl.h"
#include "Patient/PatientLifeCycle.h"
#include "Patient/WorklistSources.h"
#include "dicom/CDicomWorklist.h"
#include "platform/WorkerThread.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/CWnd.h"
#include "sysutil/sysutil.h"

#include <memory>

CPatientApp& CPatientApp::instance()
{
    static CPatientApp app;
    return app;
}

int CPatientApp::Create()
{
    Patient::MigrateReg();
    m_studyCounter = sysutil::GetProfileIntW(Patient::kSettingsSection, L"StudyCounter", 0);
    CDicomWorklist::Create(nullptr);
    if (!Patient::GetCollection()) {
        Patient::SetCollection(std::make_unique<CPatientVariableCollection>());
        Patient::UpdateActionState();
    }
    CPatientLUT::getInstance();
    CStudyLUT::getInstance();
    GetWorklistProvider();
    if (!m_pandavo) {
        CWnd* main = AfxGetMainWnd();
        m_pandavo = CPandavoStore::Create(main ? main->GetSafeHwnd() : nullptr);
    }
    return m_pandavo && m_pandavo->priority() == platform::WorkerThread::kPriorityLowest;
}

void CPatientApp::Destroy()
{
    PatientDlgController(2);
    if (Patient::GetCollection()) {
        EndPatientStudy();
        Patient::SetCollection(nullptr);
    }
    closeStore();
    // Uploads and clean-ups of ended studies finish before the store goes.
    ExportThreads::joinAll();
}

int CPatientApp::ReleaseFilesForBackup()
{
    EndPatientStudy();
    closeStore();
    return 1;
}

void CPatientApp::closeStore()
{
    CPatientLUT::destroyInstance();
    CStudyLUT::destroyInstance();
    ReleaseWorklistProviders();
    CDicomWorklist::Destroy();
    CPandavoStore::Destroy(&m_pandavo);
}

void CPatientApp::CountEndedStudy()
{
    ++m_studyCounter;
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"StudyCounter", m_studyCounter);
}
