#include "Patient/PatientFolders.h"

#include "Patient/Patient.h"
#include "dicom/DicomKeptObjects.h"
#include "foundation/CEntity.h"
#include "foundation/SyncedFileLock.h"
#include "gps/IOrganRegister.h"
#include "platform/FileName.h"
#include "platform/WideFormat.h"
#include "sysutil/kvzLogger.h"

#include <array>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool isForbiddenFolderCharacter(wchar_t c)
{
    static const std::wstring forbidden = L"<>:\"/\\|?*";
    return (c >= 1 && c <= 31) || forbidden.find(c) != std::wstring::npos;
}

} // namespace

std::wstring WithoutTrailingSeparators(std::wstring path)
{
    while (path.size() > 1 && (path.back() == L'/' || path.back() == L'\\'))
        path.pop_back();
    return path;
}

std::wstring SanitizeFolderName(const std::wstring& masterId)
{
    std::wstring name = masterId;
    for (wchar_t& c : name)
        if (isForbiddenFolderCharacter(c))
            c = L'_';
    const auto first = name.find_first_not_of(L'_');
    if (first == std::wstring::npos)
        return {};
    const auto last = name.find_last_not_of(L'_');
    return name.substr(first, last - first + 1);
}

bool IsPatientFolderName(const std::wstring& name)
{
    static const std::array<const wchar_t*, 11> reserved = {
        L".",           L"..",           L".~default",      L".~PandavoTempPath",   L"index.mdb",
        L"index.mdb-journal", L"ExportIndex.mdb", L"examinfo_lists.xml", L".worklist_lut", L".Tolvaneworklist_lut",
        DicomKeptObjects::kFolderName};
    if (name.empty())
        return false;
    for (const wchar_t* entry : reserved)
        if (name == entry)
            return false;
    return true;
}

std::wstring CreatePatientPath(const std::wstring& masterId, bool trailingSlash)
{
    const std::wstring name = SanitizeFolderName(masterId);
    if (!IsPatientFolderName(name))
        return {};
    return Patient::GetPatientPath() + name + (trailingSlash ? L"/" : L"");
}

std::wstring StudyID(const COleDateTime& time, const std::wstring& examType)
{
    const COleDateTime when = time.GetStatus() == COleDateTime::valid ? time : COleDateTime::GetCurrentTime();
    return platform::wformat(L"%02d-%02d-%02d-%s", when.GetMonth(), when.GetDay(), when.GetYear(),
                             SanitizeFolderName(examType).c_str());
}

void StudyID(const COleDateTime& time, const std::wstring& examType, std::wstring& out)
{
    out = StudyID(time, examType);
}

bool IsStudyExamTypeName(const std::wstring& examType)
{
    const std::wstring name = SanitizeFolderName(examType);
    return name != L"." && name != L"..";
}

bool IsFolderJustBelow(const std::wstring& folder, const std::wstring& parent)
{
    if (folder.empty() || parent.empty())
        return false;
    std::error_code error;
    const fs::path parentPath = fs::weakly_canonical(platform::toPath(WithoutTrailingSeparators(parent)), error);
    if (error)
        return false;
    const fs::path folderPath = fs::weakly_canonical(platform::toPath(WithoutTrailingSeparators(folder)), error);
    if (error)
        return false;
    return !folderPath.filename().empty() &&
           folderPath.lexically_normal().parent_path() == parentPath.lexically_normal();
}

std::wstring CreateStudyPath(const std::wstring& patientFolder, const std::wstring& examType, const CEntity& study,
                             const wchar_t* suffix)
{
    if (!IsStudyExamTypeName(examType))
        return {};
    const std::wstring id = StudyID(study.GetValueDateTime(L"time"), examType);
    const std::wstring folder = patientFolder + L"/" + id;
    kvzLogger::checkPath(__FILE__, __func__, __LINE__, folder.c_str());
    if (!IsFolderJustBelow(folder, patientFolder))
        return {};
    return platform::wformat(L"%s/%s%s", patientFolder.c_str(), id.c_str(), suffix ? suffix : L"");
}

void GetStudies(const std::wstring& patientFolder, std::multimap<COleDateTime, std::wstring>& studies)
{
    std::error_code error;
    for (fs::directory_iterator it(platform::toPath(patientFolder), error), end; !error && it != end;
         it.increment(error)) {
        if (!it->is_directory(error))
            continue;
        const std::wstring folder = platform::fromPath(it->path());
        kvzLogger::checkPath(__FILE__, __func__, __LINE__, folder.c_str());
        CEntity study((folder + L"/study.xml").c_str(), 0);
        if (!study.IsValid())
            continue;
        const COleDateTime time = study.GetValueDateTime(L"time");
        if (time.GetStatus() == COleDateTime::valid)
            studies.emplace(time, folder + L"/");
    }
}

std::wstring GetStudyByIndex(const std::wstring& patientFolder, int index)
{
    std::multimap<COleDateTime, std::wstring> studies;
    GetStudies(patientFolder, studies);
    if (studies.empty())
        return {};
    if (index == -1)
        return studies.rbegin()->second;
    if (index < 0 || index >= static_cast<int>(studies.size()))
        return {};
    return std::next(studies.begin(), index)->second;
}

bool PatientHasData(const std::wstring& folder)
{
    std::error_code error;
    for (fs::directory_iterator it(platform::toPath(folder), error), end; !error && it != end; it.increment(error))
        if (it->path().filename() != "patient.xml")
            return true;
    return false;
}

void DeletePatientData(const std::wstring& folder)
{
    std::error_code error;
    fs::remove(platform::toPath(WithoutTrailingSeparators(folder) + L"/organ.xml"), error);
}

bool HasPatientData()
{
    const CEntity patient = Patient::GetPatient();
    return IOrganRegister::CountOrgans(CString(patient.GetPath())) > 0;
}

std::wstring FormatIndexDate(const COleDateTime& date)
{
    if (date.GetStatus() != COleDateTime::valid)
        return L"00:00";
    return platform::wformat(L"%02d/%02d/%04d", date.GetMonth(), date.GetDay(), date.GetYear());
}

int FolderDepthBelowRoot(const std::wstring& folder)
{
    const std::wstring rootText = Patient::GetPatientPath();
    if (rootText.empty() || folder.empty())
        return -1;
    std::error_code error;
    const fs::path root = fs::weakly_canonical(platform::toPath(rootText), error).lexically_normal();
    if (error)
        return -1;
    const fs::path target = fs::weakly_canonical(platform::toPath(folder), error).lexically_normal();
    if (error)
        return -1;
    const fs::path relative = target.lexically_relative(root);
    if (relative.empty())
        return -1;
    int depth = 0;
    for (const fs::path& part : relative) {
        if (part == "..")
            return -1;
        if (!part.empty() && part != ".")
            ++depth;
    }
    return depth;
}

void DeleteFileUnderLock(const std::wstring& path)
{
    if (path.empty())
        return;
    SyncedFileLock lock(path);
    std::error_code error;
    const fs::path file = platform::toPath(path);
    if (!fs::is_directory(file, error))
        fs::remove(file, error);
}
