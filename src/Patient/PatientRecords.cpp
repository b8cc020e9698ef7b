/*
 * Finds, creates and names patient and study records on disk, and owns the collection that holds
 * the current ones. GetPatient and GetStudy ask that collection first and, when UseDefaultPatient
 * allows it, fall back to records in the unassigned patient's folder, which writes files.
 * Locations are derived from a record's own path by cutting off its file name, so a record without
 * a path has no location. The duplicate checks go the other way, from the MasterID to a folder,
 * and then look at the disk.
 */
#include "Patient/Patient.h"

#include "Patient/CPatientVariableCollection.h"
#include "Patient/PatientFolders.h"
#include "commonui/utilsOrvena.h"
#include "foundation/osUtils.h"
#include "platform/FileName.h"
#include "platform/Guid.h"
#include "platform/WideFormat.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/sysutil.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {


// The static lives inside the function so that it is built on first use, whatever the order in
// which other statics are set up.
std::unique_ptr<CPatientVariableCollection>& collectionSlot()
{
    static std::unique_ptr<CPatientVariableCollection> collection;
    return collection;
}

bool useDefaultPatient()
{
    return sysutil::GetProfileIntW(Patient::kSettingsSection, L"UseDefaultPatient", 1) != 0;
}

std::wstring withoutSuffix(std::wstring path, const std::wstring& suffix)
{
    // The first occurrence is taken out wherever it stands; a path without it comes back
    // unchanged, which lets GetPatientLocation try both separator forms in turn.
    const auto at = path.find(suffix);
    if (at != std::wstring::npos)
        path.erase(at, suffix.size());
    return path;
}

// The unassigned patient's folder, made when missing; empty (logged) when it
// cannot be made.
std::wstring defaultFolder()
{
    const std::wstring folder = Patient::GetDefaultPatientPath();
    osUtils::CreateDirectoryW(folder);
    std::error_code error;
    // The folder itself is tested, not the result of creating it, so a folder that was already
    // there counts as success.
    if (!fs::is_directory(platform::toPath(folder), error)) {
        kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"Could not create directory %s", folder.c_str());
        return {};
    }
    return folder;
}

// Loads or starts the record in the unassigned folder and saves it back.
CEntity defaultRecord(const wchar_t* file, const wchar_t* root, bool stampStudy)
{
    const std::wstring folder = defaultFolder();
    if (folder.empty())
        return {};
    const std::wstring path = folder + L"/" + file;
    CEntity record(path.c_str(), root, 0);
    if (stampStudy) {
        // One reading of the clock serves both fields, so time and ID cannot fall on different
        // days around midnight. The ID is not padded: 5 March 2024 gives 5-3-2024.
        const COleDateTime now = COleDateTime::GetCurrentTime();
        record.SetValueDateTime(L"time", now, 1, 1, 0);
        record.SetValue(L"ID", CEntityValue(platform::wformat(L"%d-%d-%d", now.GetDay(), now.GetMonth(), now.GetYear())));
    }
    record.Save(path.c_str());
    return record;
}

bool folderExists(const std::wstring& folder)
{
    // With the error code an unreachable path reads as missing instead of throwing.
    std::error_code error;
    return !folder.empty() && fs::is_directory(platform::toPath(folder), error);
}

} // namespace

std::wstring Patient::GetPatientPath()
{
    return utilsOrvena::GetPatientRootPath().str();
}

std::wstring Patient::GetDefaultPatientPath()
{
    // Joined without a separator, so the root path has to end in one.
    return GetPatientPath() + L".~default";
}

std::wstring Patient::GetPatientLocation(const CEntity& patient)
{
    return withoutSuffix(withoutSuffix(patient.GetPath(), L"\\patient.xml"), L"/patient.xml");
}

std::wstring Patient::GetPatientLocation()
{
    return GetPatientLocation(GetPatient());
}

// An index from 0 up picks one of the current patient's studies; a negative one means the current
// study. That second form keeps its trailing slash, so D:\p\s\study.xml gives D:/p/s/, and
// GetObject relies on it when it appends a file name.
std::wstring Patient::GetStudyLocation(int n)
{
    if (n >= 0)
        return GetStudyByIndex(GetPatientLocation(), n);
    std::wstring path = withoutSuffix(GetStudy().GetPath(), L"study.xml");
    for (wchar_t& c : path)
        if (c == L'\\')
            c = L'/';
    return path;
}

// The pointer is only lent: the next SetCollection destroys the object, so it must not be kept
// across that call. It is null while no collection is set.
CPatientVariableCollection* Patient::GetCollection()
{
    return collectionSlot().get();
}

void Patient::SetCollection(std::unique_ptr<CPatientVariableCollection> collection)
{
    // Takes ownership and destroys the collection held before; an empty pointer leaves no current
    // patient or study.
    collectionSlot() = std::move(collection);
}

CEntity Patient::GetCurrentPatient()
{
    CPatientVariableCollection* collection = GetCollection();
    return collection ? collection->GetPatient() : CEntity();
}

CEntity Patient::GetCurrentStudy()
{
    CPatientVariableCollection* collection = GetCollection();
    return collection ? collection->CurrentStudy() : CEntity();
}

// More than a plain getter: with no valid current patient and the setting on, it makes the
// unassigned folder and saves patient.xml there. Use GetCurrentPatient or IsPatientValid to ask
// without touching the disk.
CEntity Patient::GetPatient()
{
    CEntity patient = GetCurrentPatient();
    if (patient.IsValid() || !useDefaultPatient())
        return patient;
    return defaultRecord(L"patient.xml", L"patient", false);
}

CEntity Patient::GetStudy()
{
    return GetStudy(L"Generic");
}

CEntity Patient::GetStudy(const std::wstring& examType)
{
    CEntity study = GetCurrentStudy();
    if (study.IsValid() || !useDefaultPatient())
        return study;
    // Without a current study the new one belongs to the unassigned patient,
    // whoever is current.
    const CEntity unassigned = GetTempPatient();
    // Fails only when the unassigned folder could not be made; the caller then gets an invalid
    // study.
    if (!unassigned.IsValid())
        return {};
    return CreateStudy(unassigned, COleDateTime::GetCurrentTime(), examType);
}

// Gives the unassigned patient whatever the current patient or the UseDefaultPatient setting is.
CEntity Patient::GetTempPatient()
{
    return defaultRecord(L"patient.xml", L"patient", false);
}

// Each call stamps the record with the present time and ID again, also when study.xml was already
// there.
CEntity Patient::GetTempStudy()
{
    return defaultRecord(L"study.xml", L"study", true);
}

bool Patient::IsDefaultPatient(const CEntity& patient)
{
    // A plain text comparison: the same folder written with other separators does not match.
    return GetPatientLocation(patient) == GetDefaultPatientPath();
}

bool Patient::IsDefaultPatient()
{
    return IsDefaultPatient(GetPatient());
}

bool Patient::IsPatientValid()
{
    return GetCurrentPatient().IsValid() != 0;
}

bool Patient::IsExamValid()
{
    return GetCurrentStudy().IsValid() != 0;
}

bool Patient::IsDuplicatePatient(const CEntity& patient, std::wstring& folder)
{
    // A patient with a path already has a file, so finding its folder would only mean finding
    // itself.
    if (!patient.GetPath().empty())
        return false;
    const std::wstring masterId = patient.GetValueString(L"MasterID");
    if (masterId.empty())
        return false;
    const std::wstring path = CreatePatientPath(masterId, false);
    if (path.empty())
        return false;
    // Filled in before the folder is looked for, so the caller gets the would-be folder even when
    // the answer is false.
    folder = path;
    return folderExists(path);
}

bool Patient::IsDuplicateExam(const CEntity& patient, const CEntity& study, const std::wstring& examType)
{
    std::wstring patientFolder, studyFolder;
    return IsDuplicateExam(patient, study, examType, patientFolder, studyFolder);
}

bool Patient::IsDuplicateExam(const CEntity& patient, const CEntity& study, const std::wstring& examType,
                              std::wstring& patientFolder, std::wstring& studyFolder)
{
    return IsDuplicateExam(patient.GetValueString(L"MasterID"), study, examType, patientFolder, studyFolder);
}

// The overloads all end here. A duplicate needs an existing study folder with something in it that
// counts, so an empty folder left behind does not block a new exam. Both output folders are set as
// soon as the MasterID yields a patient folder, also when the answer is false.
bool Patient::IsDuplicateExam(const std::wstring& masterId, const CEntity& study, const std::wstring& examType,
                              std::wstring& patientFolder, std::wstring& studyFolder)
{
    if (masterId.empty())
        return false;
    const std::wstring folder = CreatePatientPath(masterId, false);
    if (folder.empty())
        return false;
    patientFolder = folder;
    studyFolder = CreateStudyPath(folder, examType, study, nullptr);
    return folderExists(studyFolder) && GetItemCount(study, studyFolder) > 0;
}

bool Patient::IsDuplicateExam(const std::wstring& masterId, const std::wstring& examType)
{
    std::wstring patientFolder, studyFolder;
    return IsDuplicateExam(masterId, CEntity(), examType, patientFolder, studyFolder);
}

int Patient::GetItemCount(const CEntity& study)
{
    return GetItemCount(study, study.GetPath());
}

// Answers 1 as soon as something counts and 0 otherwise, so it tells whether there is content, not
// how much. A folder holding only reports (.rpt.xml) and a study.xml gives 0, unless the study
// passed in has measurements or an exam template. A folder that cannot be read also gives 0.
int Patient::GetItemCount(const CEntity& study, const std::wstring& path)
{
    const std::wstring folder = withoutSuffix(path, L"study.xml");
    std::error_code error;
    for (fs::directory_iterator it(platform::toPath(folder), error), end; !error && it != end; it.increment(error)) {
        const std::wstring name = platform::fromPath(it->path().filename());
        if (name == L"study.xml") {
            // The record in memory is asked, not the file just found, so unsaved measurements
            // count too.
            if (study.Query(L"measurements/mv").IsValid() || study.Query(L"Worksheet/ExamTemplate").IsValid())
                return 1;
            continue;
        }
        if (name.find(L".rpt.xml") == std::wstring::npos)
            return 1;
    }
    return 0;
}

// The object belongs to the current study's folder and its ID is its file name without the
// extension. It is not saved here. Without a current study, GetStudyLocation may start one.
CEntity Patient::GetObject(const std::wstring& name)
{
    const std::wstring path = GetStudyLocation(-1) + name + L".xml";
    CEntity object(path.c_str(), L"object", 0);
    object.SetValue(L"ID", CEntityValue(name));
    return object;
}

bool Patient::DeleteObject(const CEntity& object)
{
    std::wstring path = object.GetPath();
    for (wchar_t& c : path)
        if (c == L'\\')
            c = L'/';
    std::wstring cleaned;
    // Runs of slashes become one: D:/p//s/a.xml turns into D:/p/s/a.xml.
    for (wchar_t c : path)
        if (!(c == L'/' && !cleaned.empty() && cleaned.back() == L'/'))
            cleaned += c;
    std::error_code error;
    // False for an object without a path, for a file that is not there and for a failed removal.
    return !cleaned.empty() && fs::remove(platform::toPath(cleaned), error);
}

std::wstring Patient::GenerateGuidID()
{
    GUID guid;
    if (!CoCreateGuid(&guid) || guid.isNull())
        return {};
    return platform::wformat(L"{%08lX-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                             static_cast<unsigned long>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0],
                             guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6],
                             guid.Data4[7]);
}

std::wstring Patient::GeneratePatientID()
{
    if (sysutil::GetProfileIntW(Patient::kSettingsSection, L"UseGuidPid", 0))
        return GenerateGuidID();
    const SYSTEMTIME now = COleDateTime::GetLocalTime();
    // Local time down to the millisecond keeps ids apart: 5 March 2024, 14:07:09.042 gives
    // PID_05-03-2024_14-07-09-042.
    return platform::wformat(L"PID_%02d-%02d-%04d_%02d-%02d-%02d-%03d", now.wDay, now.wMonth, now.wYear, now.wHour,
                             now.wMinute, now.wSecond, now.wMilliseconds);
}

// Gives back a saved study of that time and type, or an invalid one when its folder cannot be
// made. The time, ID and type are set before CreateStudyPath is called because it is handed the
// record.
CEntity Patient::CreateStudy(const CEntity& patient, const COleDateTime& time, const std::wstring& examType)
{
    CEntity study(L"study");
    study.SetValueDateTime(L"time", time, 1, 1, 0);
    study.SetValue(L"ID", CEntityValue(StudyID(time, examType)));
    study.SetValue(L"exam_type", CEntityValue(examType));
    const std::wstring folder = CreateStudyPath(GetPatientLocation(patient), examType, study, nullptr);
    if (!folder.empty())
        osUtils::CreateDirectoryW(folder);
    // One branch for both failures: without a folder name the exam type is logged in its place.
    if (folder.empty() || !folderExists(folder)) {
        kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"Could not create directory %s", (folder.empty() ? examType : folder).c_str());
        return {};
    }
    // The folder's study of that day and type is the one asked for: its
    // record, with what the exam stored in it, is never written over.
    const std::wstring file = folder + L"/study.xml";
    CEntity existing(file.c_str(), 0);
    if (existing.IsValid())
        return existing;
    // Only a new record is stamped with the running product; an existing one was returned above
    // with its own values.
    study.SetValue(L"Model", CEntityValue(utilsOrvena::GetProductName().str()));
    study.SetValue(L"SWVersion", CEntityValue(utilsOrvena::GetProductVersion().str()));
    study.SetValue(L"manufacturer", CEntityValue(utilsOrvena::GetProductPublisher().str()));
    study.Save(file.c_str());
    return study;
}
