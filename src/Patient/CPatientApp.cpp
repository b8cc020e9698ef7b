/*
 * Brings the patient module's parts up and down in order: Create opens the worklist, variable
 * collection, index tables and hand-over thread, and Destroy ends the study before it closes them.
 */
#include "Patient/CPatientApp.h"

#include "Patient/CPandavoStore.h"
#include "Patient/CPatientVariableCollection.h"
#include "Patient/ExportThreads.h"
#include "Patient/Patient.h"
#include "Patient/PatientDlgControl.h"
#include "Patient/PatientIndexTables.h"
#include "Patient/PatientLifeCycle.h"
#include "dicom/CDicomWorklist.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/CWnd.h"
#include "sysutil/sysutil.h"

#include <memory>

CPatientApp& CPatientApp::instance()
{
    static CPatientApp app;
    return app;
}

// Returns 1 only if the hand-over thread runs and lowered its priority, so 0 is also the result
// when the hand-over is switched off.
int CPatientApp::Create()
{
    Patient::MigrateReg();
    m_studyCounter = sysutil::GetProfileIntW(Patient::kSettingsSection, L"StudyCounter", 0);
    CDicomWorklist::Create(nullptr);
    if (!Patient::GetCollection()) {
        Patient::SetCollection(std::make_unique<CPatientVariableCollection>());
        Patient::UpdateActionState();
    }
    OpenIndexTables(1);
    if (!m_pandavo) {
        CWnd* main = AfxGetMainWnd();
        m_pandavo = CPandavoStore::Create(main ? main->GetSafeHwnd() : nullptr);
    }
    // The thread lowered itself to the lowest priority as it started.
    return m_pandavo && m_pandavo->priorityApplied() ? 1 : 0;
}

void CPatientApp::Destroy()
{
    PatientDlgController(2);
    if (Patient::GetCollection()) {
        // The study is ended while the collection still exists.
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
    OpenIndexTables(0);
    CDicomWorklist::Destroy();
    // This nulls m_pandavo, so closing twice does no harm here and a later Create can start a new
    // thread.
    CPandavoStore::Destroy(&m_pandavo);
}

void CPatientApp::CountEndedStudy()
{
    ++m_studyCounter;
    // Written with each study, so the count does not depend on an orderly exit.
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"StudyCounter", m_studyCounter);
}
