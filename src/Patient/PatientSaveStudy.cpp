/*
 * Saves a patient and study together and brings the rest of the program up to date.
 * CreatePatientStudy first applies the operator rule, then completes ids and names, derives the
 * folders, lets PrepareStudyRecord reconcile the study with a file already there, and writes both
 * records. After that it updates the lookup tables and signals the study as in progress. The order
 * matters: whatever must be learned from the old study file has to be read before the new one
 * replaces it.
 */
#include "Patient/Patient.h"

#include "Patient/CPatientApp.h"
#include "Patient/CPatientLUT.h"
#include "Patient/CStudyLUT.h"
#include "Patient/PatientCallbacks.h"
#include "Patient/PatientFolders.h"
#include "Patient/PatientIndexRefresh.h"
#include "Patient/PatientLifeCycle.h"
#include "commonui/utilsOrvena.h"
#include "dicom/CDcmMPPS.h"
#include "foundation/osUtils.h"
#include "platform/CString.h"
#include "platform/FileName.h"
#include "platform/WideFormat.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/CWnd.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/kvzPath.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

namespace {

bool saveStudySetting(const wchar_t* name)
{
    // A setting that is missing counts as off.
    return sysutil::GetProfileIntW(Patient::kSettingsSection, name, 0) != 0;
}

// The last component of a folder path, trailing separators left out.
std::wstring saveStudyLastComponent(const std::wstring& folder)
{
    const std::wstring path = WithoutTrailingSeparators(folder);
    const auto at = path.find_last_of(L"\\/");
    return at == std::wstring::npos ? path : path.substr(at + 1);
}

bool saveStudyFileExists(const std::wstring& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(platform::toPath(path), error);
}

bool saveStudyFolderExists(const std::wstring& path)
{
    std::error_code error;
    return std::filesystem::is_directory(platform::toPath(path), error);
}

// The e-health upload's operator rule: 2 when the study may not be saved.
// An operator whose protocol is not the active one has the host told its
// protocol's name.
int saveStudyCheckOperator(CEntity& study)
{
    if (!saveStudySetting(L"Carrowlink"))
        return 0;
    const bool force = saveStudySetting(L"ForceOperator");
    const std::wstring operatorId = study.GetValueString(L"operator_id", L"");
    // A missing operator or e-mail blocks the save only under ForceOperator; otherwise the study
    // goes on without an address. Both refusals come before the study is changed.
    if (operatorId.empty() && force)
        return 2;
    const std::wstring email = Patient::GetOperatorEmail(operatorId);
    if (email.empty() && force)
        return 2;
    const std::wstring active = saveStudyLastComponent(kvzPath::getPath(kvzPath::ActiveProtocol, L""));
    const std::wstring protocol = saveStudyLastComponent(Patient::GetOperatorProtocolPath(operatorId));
    // Just the folder names are compared, letter case included, so the same protocol name under
    // another parent counts as active. An operator without a protocol causes no message.
    if (!protocol.empty() && protocol != active) {
        // The host frees the text; with no host to take it, it is freed here.
        auto text = std::make_unique<CString>(protocol.c_str());
        if (CWnd* main = AfxGetMainWnd())
            main->SendMessage(kPatientHostProtocol, reinterpret_cast<WPARAM>(text.release()), 0);
    }
    if (!email.empty())
        study.SetValue(L"operator_email", CEntityValue(email));
    return 0;
}

void saveStudyStampProduct(CEntity& study)
{
    study.SetValue(L"Model", CEntityValue(utilsOrvena::GetProductName().str()));
    study.SetValue(L"SWVersion", CEntityValue(utilsOrvena::GetProductVersion().str()));
    study.SetValue(L"manufacturer", CEntityValue(utilsOrvena::GetProductPublisher().str()));
}

// The study's time, made now when it is not valid.
COleDateTime saveStudyTime(CEntity& study)
{
    COleDateTime time = study.GetValueDateTime(L"time");
    if (time.GetStatus() != COleDateTime::valid) {
        time = COleDateTime::GetCurrentTime();
        // Written back into the study, so that later calls, its ID and its folder work from the
        // same time.
        study.SetValueDateTime(L"time", time, 1, 1, 0);
    }
    return time;
}

void saveStudyCopyNonEmpty(CEntity& study, const CEntity& saved, const wchar_t* tag)
{
    // An empty value in the file must not wipe out one the study already has.
    const std::wstring value = saved.GetValueString(tag, L"");
    if (!value.empty())
        study.SetValue(tag, CEntityValue(value));
}

} // namespace

std::wstring Patient::ComposeName(const CEntity& patient)
{
    const std::wstring name =
        platform::wformat(L"%s, %s %s", patient.GetValueString(L"LastName", L"").c_str(),
                          patient.GetValueString(L"FirstName", L"").c_str(),
                          patient.GetValueString(L"MiddleName", L"").c_str());
    // The format alone contributes three characters, a comma and two blanks, so a length of 3
    // means that all name parts are empty. A last and first name without a middle name keep a
    // blank at the end.
    return name.size() == 3 ? std::wstring() : name;
}

// Readies the study for being written to path, in one of two ways. If a file is there, the study
// continues it: gaps are filled, and the file's instance ids and storage history win. If not, the
// study is new and sheds whatever such data it brought along. Must be called before the study is
// saved, as the file is read here.
void Patient::PrepareStudyRecord(const std::wstring& path, CEntity& study)
{
    const COleDateTime time = saveStudyTime(study);
    const std::wstring id = StudyID(time, study.GetValueString(L"exam_type", L"Generic"));
    const int counter = CPatientApp::instance().StudyCounter();
    if (saveStudyFileExists(path)) {
        // Only an empty ID or count is filled in, so saving again does not renumber the study.
        if (study.GetValueString(L"ID", L"").empty())
            study.SetValue(L"ID", CEntityValue(id));
        if (study.GetValueString(L"studycount", L"").empty())
            study.SetValue(L"studycount", counter);
        const CEntity saved(path.c_str(), 0);
        saveStudyCopyNonEmpty(study, saved, L"InstanceID");
        saveStudyCopyNonEmpty(study, saved, L"SeriesInstanceID");
        const CEntity history = saved.Query(L"/study/dicomstoragehistory");
        if (history.IsValid()) {
            // The file's history is the one kept: a record loaded from it
            // would otherwise carry it twice.
            study.Delete(L"/study/dicomstoragehistory");
            CEntity copy = history.Clone(false);
            study.SetValue(copy);
        }
        return;
    }
    // These belong to a study already on file; a record reused for a new one would otherwise share
    // its identity and history.
    study.Delete(L"/study/InstanceID");
    study.Delete(L"/study/SeriesInstanceID");
    study.Delete(L"/study/dicomstoragehistory");
    const std::wstring worklistInstance = study.GetValueString(L"WLInstanceID", L"");
    if (!worklistInstance.empty()) {
        // Comes after the deletion above, which would otherwise remove the worklist's id again.
        // The id is moved, not copied, so it is used up by this study.
        study.SetValue(L"InstanceID", CEntityValue(worklistInstance));
        study.Delete(L"/study/WLInstanceID");
    }
    study.Delete(L"/study/ExamPath");
    // The counter in the settings and the count in the study start from 0 together.
    sysutil::WriteProfileInt(kSettingsSection, L"ImageCounter", 0);
    study.SetValue(L"imagecount", 0);
    study.SetValue(L"ID", CEntityValue(id));
    study.SetValue(L"studycount", counter);
}

// Returns 0 when the records were handed to Save, 1 when a folder could not be named or made, and
// 2 when the operator rule forbids the study. On 2 both records are unchanged; on 1 they may
// already carry new ids, names and product fields, though neither was saved.
int Patient::CreatePatientStudy(CEntity& patient, CEntity& study)
{
    if (saveStudyCheckOperator(study) == 2)
        return 2;
    if (patient.GetAttributeInt(L"can_edit_pid", 0) != 0)
        patient.SetAttribute(L"can_edit_pid", 0);
    std::wstring masterId = patient.GetValueString(L"MasterID", L"");
    // A patient entered without an id gets a generated one, since the folder is derived from it.
    // ID is then set to the same text as MasterID.
    if (masterId.empty()) {
        masterId = GeneratePatientID();
        patient.SetValue(L"MasterID", CEntityValue(masterId));
    }
    patient.SetValue(L"ID", CEntityValue(masterId));
    patient.SetValue(L"Name", CEntityValue(ComposeName(patient)));
    saveStudyStampProduct(study);
    // The time has to be valid before CreateStudyPath and PrepareStudyRecord use the study.
    saveStudyTime(study);

    const std::wstring patientFolder = CreatePatientPath(masterId, false);
    if (patientFolder.empty()) {
        // A MasterID that names no folder of its own would save into the
        // root or above it.
        kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"Could not create directory %s", masterId.c_str());
        return 1;
    }
    const std::wstring examType = study.GetValueString(L"exam_type", L"Generic");
    const std::wstring studyFolder = CreateStudyPath(patientFolder, examType, study, nullptr);
    if (studyFolder.empty()) {
        // An exam type from outside that names no folder of its own would
        // save beside the patient folder or above it.
        kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"Could not create directory %s", examType.c_str());
        return 1;
    }
    kvzLogger::checkPath(__FILE__, __func__, __LINE__, studyFolder.c_str());
    const std::wstring studyFile = studyFolder + L"/study.xml";

    // Noted before anything is written: after the save the file would exist in either case.
    const bool existed = saveStudyFileExists(studyFile);
    int restored = 0;
    // The callback gets the file while it still has its old content. A nonzero result is
    // remembered and leads to the matching store call once the new file is written.
    if (existed)
        if (RestoreMMTsCallback restore = GetRestoreMMTsCallback())
            restored = restore(studyFile);
    PrepareStudyRecord(studyFile, study);
    // A study file that was found proves its folder, so the folder is made only for a new study.
    if (!existed) {
        osUtils::CreateDirectoryW(studyFolder);
        if (!saveStudyFolderExists(studyFolder)) {
            kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_ERROR, 0)(
                L"Could not create directory %s", studyFolder.c_str());
            // Nothing was saved: the caller must not take the study as current.
            return 1;
        }
    }
    patient.Save((patientFolder + L"/patient.xml").c_str());
    study.Save(studyFile.c_str());
    if (restored)
        if (StoreMMTsCallback store = GetStoreMMTsCallback())
            store(studyFile);
    // With no patient table both updates and the reopening are skipped, and the save still counts
    // as done.
    if (const std::shared_ptr<CPatientLUT> patients = CPatientLUT::getInstance()) {
        patients->AddRecord(patient, study, L"", true);
        if (const std::shared_ptr<CStudyLUT> studies = CStudyLUT::getInstance())
            studies->AddRecord(patient, study, L"", true);
        ReopenPatientIndex();
    }
    // Studies in the unassigned patient's folder are not signalled.
    if (studyFile.find(L".~default") == std::wstring::npos)
        CDcmMPPS::SignalInProgress(studyFile);
    return 0;
}
