/*
 * Removes studies and patients from disk together with their rows in the index tables. For an
 * ordinary study or patient the ids are read from the XML records first, the current study is
 * ended if it is the one going, the rows are deleted, and the folder is removed last. A path
 * holding ".~default" marks the unassigned patient and skips the row deletion here. An index
 * failure does not stop a removal; it only shows in the return value.
 */
#include "Patient/Patient.h"

#include "Patient/CPatientLUT.h"
#include "Patient/CStudyLUT.h"
#include "Patient/PatientFolders.h"
#include "Patient/PatientIndexRefresh.h"
#include "Patient/PatientLifeCycle.h"
#include "commonui/utilsOrvena.h"
#include "platform/FileName.h"
#include "sysutil/kvzLogger.h"

#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <system_error>
#include <vector>

namespace {

// The folder part of a record path: everything before the record's name.
std::wstring deleteRecordFolder(const std::wstring& file, const wchar_t* record)
{
    // A path without the record's name is taken as the folder itself, so ".../P1/S1/study.xml" and
    // ".../P1/S1/" both give ".../P1/S1".
    const auto at = file.find(record);
    return WithoutTrailingSeparators(at == std::wstring::npos ? file : file.substr(0, at));
}

// A record path names a folder only that deep below the root may go: a
// study two components down, a patient one; never the root, its parent or
// anything outside it.
bool deleteMayRemove(const std::wstring& folder, int depth)
{
    if (FolderDepthBelowRoot(folder) == depth)
        return true;
    kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_ERROR, 0)(
        L"Refusing to remove %s: it is not a folder of the patient store", folder.c_str());
    return false;
}

// The patient row's last study after one of its studies goes: the latest
// of the others, or day zero and no exam type.
bool deleteUpdatePatientSummary(const std::wstring& patientFolder, const std::wstring& goneFolder,
                                const std::wstring& pid)
{
    // Sorted by date, so the walk from the back meets the latest study first.
    std::multimap<COleDateTime, std::wstring> studies;
    GetStudies(patientFolder, studies);
    // The zero day of COleDateTime, kept when no other study is left.
    COleDateTime date(1899, 12, 30, 0, 0, 0);
    std::wstring examType;
    for (auto it = studies.rbegin(); it != studies.rend(); ++it) {
        // The folder is still on disk while this runs, so its study has to be left out by
        // comparing paths.
        if (WithoutTrailingSeparators(it->second) == goneFolder)
            continue;
        // Drops the time of day: a study at 14:30 is stored as 00:00.
        date = COleDateTime(it->first.GetYear(), it->first.GetMonth(), it->first.GetDay(), 0, 0, 0);
        const CEntity study((WithoutTrailingSeparators(it->second) + L"/study.xml").c_str(), 0);
        examType = study.GetValueString(L"exam_type", L"");
        break;
    }
    const std::shared_ptr<CPatientLUT> patients = CPatientLUT::getInstance();
    return patients && patients->SQL(IndexStatement{
                           L"UPDATE Patient_Index SET studydate=?, lastexamtype=? WHERE pid=?", {date, examType, pid}});
}

// The unassigned patient's data goes, but the folder and the study in use
// stay: only that study's record is kept of it.
void deleteUnassignedData(const std::wstring& folder)
{
    // Read before DeletePatientData, so that the folder to keep is known whatever that call
    // changes.
    const std::wstring current = WithoutTrailingSeparators(Patient::GetStudyLocation(-1));
    DeletePatientData(folder);
    std::error_code error;
    // Gathered first, since it is unspecified whether a running directory_iterator notices folders
    // removed under it.
    std::vector<std::filesystem::path> entries;
    for (std::filesystem::directory_iterator it(platform::toPath(folder), error), end; !error && it != end;
         it.increment(error))
        entries.push_back(it->path());
    for (const std::filesystem::path& entry : entries) {
        std::error_code typeError;
        if (!std::filesystem::is_directory(entry, typeError) || platform::fromPath(entry) == current)
            continue;
        if (FolderDepthBelowRoot(platform::fromPath(entry)) >= 2)
            utilsOrvena::RemoveDirectoryW(platform::fromPath(entry).c_str(), 1);
    }
    // Only an unassigned study is emptied; if the study in use belongs to another patient, its
    // files must stay.
    if (current.find(L".~default") == std::wstring::npos || FolderDepthBelowRoot(current) < 2)
        return;
    std::vector<std::filesystem::path> inside;
    for (std::filesystem::directory_iterator it(platform::toPath(current), error), end; !error && it != end;
         it.increment(error))
        inside.push_back(it->path());
    for (const std::filesystem::path& entry : inside) {
        const std::wstring path = platform::fromPath(entry);
        std::error_code typeError;
        if (std::filesystem::is_directory(entry, typeError))
            utilsOrvena::RemoveDirectoryW(path.c_str(), 1);
        else if (path.find(L"study.xml") == std::wstring::npos)
            DeleteFileUnderLock(path);
    }
}

} // namespace

bool Patient::DeleteStudy(const std::wstring& pathText)
{
    std::wstring path = pathText;
    if (path.find(L"study.xml") == std::wstring::npos) {
        kvzLogger::checkPath(__FILE__, __func__, __LINE__, path.c_str());
        path = WithoutTrailingSeparators(path) + L"/study.xml";
    }
    const CEntity study(path.c_str(), 0);
    const CEntity patient(utilsOrvena::GetPatientPath(path.c_str()).str().c_str(), 0);
    // Without both records the index rows cannot be named, so nothing is touched.
    if (!study.IsValid() || !patient.IsValid())
        return false;
    const std::wstring folder = deleteRecordFolder(path, L"study.xml");
    if (!deleteMayRemove(folder, 2))
        return false;
    const std::wstring sid = study.GetValueString(L"ID", L"");
    const std::wstring examType = study.GetValueString(L"exam_type", L"");
    const std::wstring pid = patient.GetValueString(L"ID", L"");
    bool result = true;
    if (path.find(L".~default") == std::wstring::npos) {
        const CEntity current = GetCurrentStudy();
        // All three values have to match, so deleting a study with the same ID but another exam
        // type does not end the current one.
        if (GetCurrentPatient().GetValueString(L"ID", L"") == pid && current.GetValueString(L"ID", L"") == sid &&
            current.GetValueString(L"exam_type", L"") == examType)
            EndPatientStudy();
        const std::shared_ptr<CStudyLUT> studies = CStudyLUT::getInstance();
        result = studies && studies->DeleteStudy(sid, pid, examType);
        // The call stands to the left of && so that the summary is updated even when the row
        // deletion failed.
        result = deleteUpdatePatientSummary(GetPatientLocation(patient), folder, pid) && result;
        ReopenPatientIndex();
    }
    utilsOrvena::RemoveDirectoryW(folder.c_str(), 1);
    return result;
}

// Works through all paths even if one fails: 0 means that at least one row deletion failed, 1 that
// none did. An empty set gives 1.
int Patient::DeletePatients(const std::set<std::wstring>& paths)
{
    int result = 1;
    for (const std::wstring& path : paths) {
        // A path may name the folder or its patient.xml; both are brought to the record's path.
        const std::wstring file = path.find(L"patient.xml") == std::wstring::npos
                                      ? WithoutTrailingSeparators(path) + L"/patient.xml"
                                      : path;
        const std::wstring folder = deleteRecordFolder(file, L"patient.xml");
        if (path.find(L".~default") != std::wstring::npos) {
            deleteUnassignedData(folder);
            continue;
        }
        const CEntity record(file.c_str(), 0);
        std::wstring masterId = record.GetValueString(L"MasterID", L"");
        // With no readable record the id comes from the path: below a root of "/store/", the
        // folder "/store/P7" gives "P7".
        if (!record.IsValid() && folder.starts_with(GetPatientPath()))
            masterId = folder.substr(GetPatientPath().size());
        // An empty id is ruled out first, because the current patient's id falls back to empty too
        // and would then match.
        if (!masterId.empty() && masterId == GetCurrentPatient().GetValueString(L"MasterID", L""))
            EndPatientStudy();
        if (!masterId.empty()) {
            const std::shared_ptr<CPatientLUT> patients = CPatientLUT::getInstance();
            const std::shared_ptr<CStudyLUT> studies = CStudyLUT::getInstance();
            if (!patients || !patients->SQL(IndexStatement{L"DELETE FROM Patient_Index WHERE pid = ?", {masterId}}))
                result = 0;
            if (!studies || !studies->DeletePatient(masterId))
                result = 0;
        }
        if (deleteMayRemove(folder, 1) && IsPatientFolderName(platform::fromPath(platform::toPath(folder).filename())))
            utilsOrvena::RemoveDirectoryW(folder.c_str(), 1);
    }
    // Done once for the whole set rather than per patient, after the last row has gone.
    ReopenPatientIndex();
    return result;
}
