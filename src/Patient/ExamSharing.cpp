#include "Patient/CPandavoStore.h"
#include "Patient/CTolvaneWorklistProvider.h"
#include "Patient/ExportFiles.h"
#include "Patient/ExportThreads.h"
#include "Patient/Patient.h"
#include "Patient/PatientFolders.h"

#include "commonui/utilsOrvena.h"
#include "foundation/strUtil.h"
#include "platform/FileTime.h"
#include "platform/FindData.h"
#include "platform/WideFormat.h"
#include "platform/WorkerThread.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/kvzPath.h"
#include "sysutil/sysutil.h"

#include <cmath>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const wchar_t* kBackupFolder = L".backup";
constexpr long long kSecondsPerDay = 86400;

std::wstring shadowSetting()
{
    return sysutil::GetProfileStringW(Patient::kSettingsSection, L"ShadowPath", L"");
}

// The study folder below the patient root, with the share's separators.
std::wstring relativeToRoot(const std::wstring& folder)
{
    const std::wstring root = strUtil::cleanFilePath(Patient::GetPatientPath());
    std::wstring relative = folder;
    if (!root.empty() && relative.compare(0, root.size(), root) == 0)
        relative.erase(0, root.size());
    while (!relative.empty() && relative.front() == L'/')
        relative.erase(0, 1);
    for (wchar_t& c : relative)
        if (c == L'/')
            c = L'\\';
    return relative;
}

bool hasFolliclePackage(const CEntity& study)
{
    CEntity entry = study.GetValueEntity(L"/study/measurements/mv", false);
    for (bool more = entry.IsValid() != 0; more; more = entry.GetNextSiblingEntity() != 0) {
        if (entry.GetAttribute(L"packageName", L"").find(L"Follicle") != std::wstring::npos)
            return true;
    }
    return false;
}

std::wstring copyBase(const CEntity& patient, const CEntity& study)
{
    std::wstring base = SafePathComponent(patient.GetValueString(L"MasterID", L""));
    const std::wstring accession = SafePathComponent(study.GetValueString(L"AccessionID", L""));
    if (!accession.empty())
        base += L"_" + accession;
    return base;
}

// Seconds of a local calendar time, counted as if it were UTC: the
// difference of two such values is the local-time difference.
long long calendarSeconds(const SYSTEMTIME& time)
{
    std::tm fields{};
    fields.tm_year = time.wYear - 1900;
    fields.tm_mon = time.wMonth - 1;
    fields.tm_mday = time.wDay;
    fields.tm_hour = time.wHour;
    fields.tm_min = time.wMinute;
    fields.tm_sec = time.wSecond;
    return static_cast<long long>(::timegm(&fields));
}

SYSTEMTIME localOf(const FILETIME& utc)
{
    const SYSTEMTIME universal = platform::FileTimeToSystemTime(utc);
    std::tm fields{};
    fields.tm_year = universal.wYear - 1900;
    fields.tm_mon = universal.wMonth - 1;
    fields.tm_mday = universal.wDay;
    fields.tm_hour = universal.wHour;
    fields.tm_min = universal.wMinute;
    fields.tm_sec = universal.wSecond;
    const std::time_t seconds = ::timegm(&fields);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    SYSTEMTIME result{};
    result.wYear = static_cast<std::uint16_t>(local.tm_year + 1900);
    result.wMonth = static_cast<std::uint16_t>(local.tm_mon + 1);
    result.wDay = static_cast<std::uint16_t>(local.tm_mday);
    result.wHour = static_cast<std::uint16_t>(local.tm_hour);
    result.wMinute = static_cast<std::uint16_t>(local.tm_min);
    result.wSecond = static_cast<std::uint16_t>(local.tm_sec);
    return result;
}

} // namespace

void Patient::JoinExportThreads()
{
    ExportThreads::joinAll();
}

void Patient::ExportEndedExam(const CEntity& patient, const CEntity& study)
{
    if (CPandavoStore::IsEnabled())
        CopyPandavoFiles(patient, study);
    const std::wstring path = strUtil::cleanFilePath(study.GetPath());
    const std::size_t last = path.find_last_of(L"/\\");
    const std::wstring folder = last == std::wstring::npos ? std::wstring() : path.substr(0, last);
    TransferExamFTP(folder);
    const std::wstring shadow = shadowSetting();
    if (shadow.empty())
        return;
    TransferExam(shadow, folder);
    ExportThreads::start([] { return BackupCleanupThread(); }, platform::WorkerThread::kPriorityLowest);
}

int Patient::TransferExam(const std::wstring& shadowText, const std::wstring& folderText)
{
    if (shadowText.empty())
        return 0;
    const fs::path shadow(strUtil::cleanFilePath(shadowText));
    std::error_code error;
    fs::create_directories(shadow, error);

    const std::wstring folder = WithoutTrailingSeparators(strUtil::cleanFilePath(folderText));
    kvzLogger::checkPath(__FILE__, __func__, __LINE__, folder.c_str());
    const fs::path studyFile = fs::path(folder) / "study.xml";
    const fs::path patientFile = fs::path(folder).parent_path() / "patient.xml";
    CEntity study(studyFile.wstring().c_str(), 0);
    const CEntity patient(patientFile.wstring().c_str(), 0);
    const std::wstring share =
        sysutil::GetProfileStringW(kSettingsSection, L"SharedPatientDatabase", L"Patient Database");

    if (study.IsValid()) {
        const std::wstring examPath =
            platform::wformat(L"\\\\%s\\%s\\%s", static_cast<const wchar_t*>(utilsOrvena::GetLocalIP()),
                              share.c_str(), relativeToRoot(folder).c_str());
        study.SetValue(L"ExamPath", CEntityValue(examPath));
        if (hasFolliclePackage(study))
            study.SetValue(L"hasFollicle", 1);
        study.Save(studyFile.wstring().c_str());
    }

    const std::wstring base = copyBase(patient, study);
    const fs::path backup = shadow / kBackupFolder;
    fs::create_directories(backup, error);
    CopyFileWhole(patientFile, backup / (base + L"_patient.xml"));

    const SYSTEMTIME now = COleDateTime::GetLocalTime();
    const std::wstring name =
        platform::wformat(L"%s_%04d%02d%02d_%02d%02d%02d_study.xml", base.c_str(), now.wYear, now.wMonth, now.wDay,
                          now.wHour, now.wMinute, now.wSecond);
    const fs::path copy = shadow / name;
    if (IsTolvaneEnabled()) {
        const fs::path pending = PendingName(copy);
        const std::wstring styleSheet = kvzPath::getPath(kvzPath::Settings, L"study.xsl");
        if (CEntity::Transform(studyFile.wstring().c_str(), styleSheet.c_str(), pending.wstring().c_str()))
            fs::rename(pending, copy, error);
        fs::remove(pending, error);
    } else {
        CopyFileWhole(studyFile, copy);
    }
    CopyFileWhole(copy, backup / name);
    return 1;
}

int Patient::CopyTolvaneFiles(const std::vector<std::wstring>& studyFolders)
{
    const std::wstring shadow = shadowSetting();
    if (shadow.empty() || studyFolders.empty())
        return 0;
    int result = 1;
    for (const std::wstring& folder : studyFolders)
        result = TransferExam(shadow, folder) && result;
    return result;
}

unsigned Patient::BackupCleanupThread()
{
    const std::wstring shadow = shadowSetting();
    if (shadow.empty())
        return 0;
    const long long retention = sysutil::GetProfileIntW(kSettingsSection, L"BackupRetentionInDays", 180);
    const long long now = calendarSeconds(COleDateTime::GetLocalTime());
    const fs::path backup = fs::path(strUtil::cleanFilePath(shadow)) / kBackupFolder;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(backup, error)) {
        if (entry.is_directory(error))
            continue;
        WIN32_FIND_DATAW data{};
        if (!utilsOrvena::GetFileData(entry.path().wstring().c_str(), &data))
            continue;
        const long long age = (now - calendarSeconds(localOf(data.ftCreationTime))) / kSecondsPerDay;
        if (age > retention)
            fs::remove(entry.path(), error);
    }
    return 0;
}
