/*
 * Turns the current unassigned exam into the exam of a patient entered by the user. assignExamRun
 * sets aside the measurements, worksheet and image count, repeats the entry dialog until it is
 * accepted or given up, makes the new folders, moves the files there and saves the study again
 * with the parts set aside. Only then is the unassigned patient deleted and the new folder sent to
 * DICOM. The ending flag decides what follows: with it set, an assigned exam is ended without
 * asking.
 */
#include "Patient/PatientLifeCycle.h"

#include "Patient/CPatientVariableCollection.h"
#include "Patient/Patient.h"
#include "Patient/PatientErrors.h"
#include "Patient/PatientExports.h"
#include "Patient/PatientFolders.h"
#include "Patient/PatientQuestion.h"
#include "commonui/CStatusStreaming.h"
#include "commonui/IStateChangeConsumer.h"
#include "commonui/utilsOrvena.h"
#include "dicom/CDcmMPPS.h"
#include "dicom/CDicomPrint.h"
#include "dicom/CDicomStore.h"
#include "dicom/DicomSendRequest.h"
#include "foundation/osUtils.h"
#include "platform/FileName.h"
#include "platform/ShellFileOperation.h"
#include "platform/ThreadMessage.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/DialogResults.h"
#include "platform/gui/MessageBox.h"
#include "sysutil/kvzLogger.h"

#include <filesystem>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr WPARAM kAssignExamHostStarts = 56;
constexpr WPARAM kAssignExamHostStreaming = 40;

// SendMessage returns once the host has handled the command, so the next step starts after that.
void assignExamTellHost(WPARAM command)
{
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(kPatientHostCommand, command, 0);
}

// The patient entry screen opens (1) or closes (2) for the assignment.
void assignExamSignal(int phase)
{
    StateChangeInfo info;
    info.phase = phase;
    IAppStateConsumer::m_onStateChangeSignal(eAppPatientEntry, info);
}

// What the assignment keeps of the unassigned study whatever the dialog
// saved: its measurements, its worksheet and its image count.
struct AssignExamKept {
    CEntity measurements;
    CEntity worksheet;
    int imageCount = 0;
};

AssignExamKept assignExamSetAside(const std::wstring& oldFolder)
{
    CEntity old((oldFolder + L"/study.xml").c_str(), L"study", 0);
    // Written back even when it was missing, so that the record reloaded for the dialog has a
    // type, Generic by default.
    old.SetValue(L"exam_type", CEntityValue(old.GetValueString(L"exam_type", L"Generic")));
    old.Save();
    AssignExamKept kept;
    const CEntity measurements = old.Query(L"/study/measurements");
    if (measurements.IsValid())
        kept.measurements = measurements.Clone(true);
    const CEntity worksheet = old.Query(L"/study/Worksheet");
    if (worksheet.IsValid())
        kept.worksheet = worksheet.Clone(true);
    kept.imageCount = old.GetValueInt(L"imagecount", 0);
    return kept;
}

void assignExamMoveEntries(const std::wstring& from, const std::wstring& to)
{
    // The listing is complete before the first move, because changing a folder while a
    // directory_iterator walks it leaves open which entries it still returns.
    std::vector<std::wstring> entries;
    std::error_code error;
    for (std::filesystem::directory_iterator it(platform::toPath(from), error), end; !error && it != end;
         it.increment(error))
        entries.push_back(platform::fromPath(it->path()));
    for (const std::wstring& entry : entries)
        utilsOrvena::SHFileOperationW(FO_MOVE, entry.c_str(), to.c_str(), 1, 0, nullptr, L"", nullptr);
}

// Saves the study into its new folder with what was set aside.
CEntity assignExamSaveStudy(CEntity& study, const std::wstring& studyFolder, const AssignExamKept& kept)
{
    COleDateTime time = study.GetValueDateTime(L"time");
    // The study ID below is built from this time, so an invalid one is first replaced by the
    // current time.
    if (time.GetStatus() != COleDateTime::valid) {
        time = COleDateTime::GetCurrentTime();
        study.SetValueDateTime(L"time", time, 1, 1, 0);
    }
    study.SetValue(L"ID", CEntityValue(StudyID(time, study.GetValueString(L"exam_type", L"Generic"))));
    const std::wstring file = studyFolder + L"/study.xml";
    kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_INFO, 0)(
        L"Saving the assigned study from %s to %s", study.GetPath().c_str(), file.c_str());
    study.Save(file.c_str());
    CEntity saved(file.c_str(), L"study", 0);
    // The measurements in the saved record go even when none were set aside; the kept ones are put
    // in afterwards.
    saved.Delete(L"/study/measurements");
    for (const CEntity* part : {&kept.measurements, &kept.worksheet})
        if (part->IsValid()) {
            CEntity copy = part->Clone(true);
            saved.SetValue(copy);
        }
    saved.SetValue(L"imagecount", kept.imageCount);
    saved.Save(file.c_str());
    return saved;
}

// The assigned study's pictures go to the DICOM printer, then the archive.
void assignExamSendToDicom(const std::wstring& studyFolder)
{
    if (CDicomPrint* print = CDicomPrint::GetActiveInterface()) {
        std::vector<std::wstring> files;
        CDicomBase::GetFilesForDICOM(studyFolder, files);
        // The files go to the printer's thread ahead of the print command, which needs them
        // queued.
        DicomSendRequest::Post(print->m_nThreadID, CDicomPrint::kQueueFiles, 0, std::move(files));
        platform::postThreadMessage(print->m_nThreadID, CDicomPrint::kPrintNow, 0, 0);
    }
    if (CDicomStore* store = CDicomStore::GetActiveInterface()) {
        std::vector<std::wstring> files;
        // Gathered anew, since the printer may be inactive and its own list was moved into its
        // request.
        CDicomBase::GetFilesForDICOM(studyFolder, files);
        DicomSendRequest::Post(store->m_nThreadID, CDicomStore::kStoreFiles, 1, std::move(files));
    }
}

bool assignExamFinish(int ending)
{
    if (ending) {
        EndPatientStudy();
        std::this_thread::yield();
        return false;
    }
    if (AskPatientQuestion("patient.movedefaultdlg.continueAssignedExam", MB_YESNO) == IDYES)
        return true;
    EndPatientStudy();
    return false;
}

// True when the exam is to go on. With ending set the result is false on every path.
bool assignExamRun(int ending)
{
    // Read before the dialog, because an accepted pair becomes current and GetStudyLocation would
    // then no longer name the old folder.
    const std::wstring oldFolder = WithoutTrailingSeparators(Patient::GetStudyLocation(-1));
    const std::wstring unassigned = Patient::GetDefaultPatientPath();
    assignExamTellHost(kAssignExamHostStarts);
    if (CStatusStreaming::getState() == CStatusStreaming::eStreamingDisk)
        assignExamTellHost(kAssignExamHostStreaming);
    const AssignExamKept kept = assignExamSetAside(oldFolder);
    CEntity patient;
    CEntity study;
    for (;;) {
        assignExamSignal(StateChangeInfo::eOpened);
        // Each round starts with a new patient and the study as it is on disk, so nothing typed
        // into a cancelled dialog carries over.
        patient = CEntity(L"patient");
        patient.SetAttribute(L"can_edit_pid", 1);
        patient.SetAttribute(L"MasterID", Patient::GeneratePatientID());
        study = CEntity((oldFolder + L"/study.xml").c_str(), L"study", 0);
        if (Patient::EditPatientStudy(patient, study, L"", true) == IDOK)
            break;
        // Signalled on this way out too, so that each eOpened has its eClosed before the question
        // or another round.
        assignExamSignal(StateChangeInfo::eClosed);
        // No file has been moved yet, so giving up here leaves the exam in its old folder.
        if (AskPatientQuestion("patient.movedefaultdlg.movemsg", MB_YESNO) != IDYES)
            return !ending;
    }
    assignExamSignal(StateChangeInfo::eClosed);

    const std::wstring patientFolder = CreatePatientPath(patient.GetValueString(L"MasterID", L""), false);
    if (patientFolder.empty()) {
        // The dialog accepted a MasterID that names no folder: the exam stays
        // where it is rather than going into the root.
        kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"Could not create directory %s", patient.GetValueString(L"MasterID", L"").c_str());
        return !ending;
    }
    const std::wstring examType = study.GetValueString(L"exam_type", L"Generic");
    const std::wstring studyFolder = CreateStudyPath(patientFolder, examType, study, nullptr);
    if (studyFolder.empty()) {
        kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"Could not create directory %s", examType.c_str());
        return !ending;
    }
    osUtils::CreateDirectoryW(studyFolder);
    // The move comes before the save: the old study.xml arrives with the other entries and is then
    // overwritten by the new record. The other way round, the old record would land on the new
    // one.
    assignExamMoveEntries(oldFolder, studyFolder);
    const CEntity saved = assignExamSaveStudy(study, studyFolder, kept);
    // A collection with a current study is handed the record saved in the new folder, replacing
    // the one from before the move.
    if (CPatientVariableCollection* collection = Patient::GetCollection())
        if (collection->CurrentStudy().IsValid())
            collection->SetPatientStudy(collection->GetPatient(), saved);

    CopyPatientData(oldFolder, studyFolder);
    // Has to follow the move and CopyPatientData, which still read the old folder that this
    // removes.
    Patient::DeletePatients(std::set<std::wstring>{unassigned});
    assignExamSendToDicom(studyFolder);
    if (studyFolder.find(L".~default") == std::wstring::npos)
        CDcmMPPS::SignalInProgress(studyFolder);
    return assignExamFinish(ending);
}

} // namespace

// C linkage keeps the name free of C++ mangling, so other modules can look it up as AssignExam.
extern "C" bool AssignExam(int ending)
{
    const bool result = assignExamRun(ending);
    LogCallingThread(__FILE__, __func__, __LINE__, L"AssignExam called from thread %d");
    return result;
}
