#include "Patient/CPatientLUT.h"

#include "Patient/CStudyLUT.h"
#include "Patient/Patient.h"
#include "Patient/PatientErrors.h"
#include "Patient/PatientFolders.h"
#include "Patient/TransferPaths.h"
#include "Presets/CApplication.h"
#include "commonui/utilsOrvena.h"
#include "foundation/CEntity.h"
#include "foundation/CSyncedFileAdmin.h"
#include "foundation/CriticalSectionLock.h"
#include "foundation/osUtils.h"
#include "foundation/strUtil.h"
#include "platform/FileName.h"
#include "platform/FileTime.h"
#include "platform/FindData.h"
#include "platform/gui/MessageBox.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/kvzPath.h"
#include "sysutil/sysutil.h"

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace {

std::wstring lastFolderComponent(const std::wstring& folder)
{
    const std::wstring trimmed = WithoutTrailingSeparators(folder);
    const size_t at = trimmed.find_last_of(L"/\\");
    return at == std::wstring::npos ? trimmed : trimmed.substr(at + 1);
}

// The last-write time of a file in local time; now when it cannot be read.
COleDateTime imageLocalTime(const std::wstring& file)
{
    WIN32_FIND_DATAW data{};
    if (!utilsOrvena::GetFileData(file.c_str(), &data))
        return COleDateTime::GetCurrentTime();
    ULARGE_INTEGER ticks{};
    ticks.u.LowPart = data.ftLastWriteTime.dwLowDateTime;
    ticks.u.HighPart = data.ftLastWriteTime.dwHighDateTime;
    if (ticks.QuadPart < platform::kFileTimeUnixEpoch)
        return COleDateTime::GetCurrentTime();
    const std::time_t seconds = static_cast<std::time_t>((ticks.QuadPart - platform::kFileTimeUnixEpoch) / 10000000u);
    std::tm local{};
    if (!localtime_r(&seconds, &local))
        return COleDateTime::GetCurrentTime();
    return COleDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                        local.tm_sec);
}

bool isIndexedImage(const std::filesystem::path& file)
{
    std::wstring extension = platform::fromPath(file.extension());
    for (wchar_t& ch : extension)
        ch = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(ch)));
    return extension == L".png" || extension == L".jpg";
}

// Renames the study folder to the name inside the same parent; never over
// an existing entry, never out of the folder.
bool renameStudyFolder(const std::filesystem::path& folder, const std::wstring& name)
{
    if (name.empty() || name == L"." || name == L".." || name.find_first_of(L"/\\") != std::wstring::npos)
        return false;
    if (platform::fromPath(folder.filename()) == name)
        return true;
    const std::filesystem::path target = folder.parent_path() / platform::toPath(name);
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(target, error)))
        return false;
    std::filesystem::rename(folder, target, error);
    return !error;
}

} // namespace

std::wstring CPatientLUT::FolderText() const
{
    return m_exportFolder.empty() ? Patient::GetPatientPath() : m_exportFolder;
}

void CPatientLUT::Import(CPatientLUT& other)
{
    if (!other.IsValid() || &other == this || other.FolderText() == FolderText())
        return;
    other.Open(IndexStatement{L"Select * from Patient_Index", {}}, kAsyncOptions);
    WaitForIndexFetch(other);
    const int count = other.GetCount();
    for (int row = 0; row < count; ++row)
        AddRecord(row, other);
}

bool CPatientLUT::AddRecord(int row, CPatientLUT& other)
{
    if (&other == this || other.FolderText() == FolderText())
        return true;
    if (!other.IsValid())
        return false;
    if (!other.Move(row))
        return false;
    if (!m_connection) {
        PrintIndexFailure(__func__, nullptr);
        return false;
    }
    const IndexValue pid = other.GetValue(L"pid");
    std::wstring source = other.GetValue(L"source").text();
    strUtil::findandreplace(source, other.FolderText(), FolderText());
    // A row whose MasterID names no patient folder, or whose record lies
    // outside this index's folder once moved, is not taken over.
    if (!IsPatientFolderName(SanitizeFolderName(pid.text())) || !IsPathBelow(source, FolderText()))
        return false;
    const IndexValue lname = other.GetValue(L"lname");
    const IndexValue fname = other.GetValue(L"fname");
    const IndexValue mname = other.GetValue(L"mname");
    const IndexValue insurance = other.GetValue(L"insurance");
    const IndexValue sex = other.GetValue(L"sex");
    const IndexValue lastExamType = other.GetValue(L"lastexamtype");
    const IndexValue dob = other.GetValue(L"dob");
    const IndexValue studyDate = other.GetValue(L"studydate");

    const IndexStatement insert{
        L"INSERT INTO Patient_Index (pid,lname,fname,mname,insurance,sex,lastexamtype,source,dob,studydate) "
        L"VALUES (?,?,?,?,?,?,?,?,?,?)",
        {pid, lname, fname, mname, insurance, sex, lastExamType, source, dob, studyDate}};
    if (m_connection->execute(insert))
        return true;
    const IndexStatement rewrite{L"UPDATE Patient_Index SET lname=?,fname=?,mname=?,dob=?,sex=?,insurance=?,"
                                 L"studydate=?,lastexamtype=? WHERE pid=?",
                                 {lname, fname, mname, dob, sex, insurance, studyDate, lastExamType, pid}};
    return m_connection->execute(rewrite) && m_connection->changes() > 0;
}

int CPatientLUT::IsImportable(const std::wstring& folder)
{
    std::error_code error;
    return std::filesystem::is_regular_file(platform::toPath(WithoutTrailingSeparators(folder) + L"/patient.xml"),
                                            error)
               ? 1
               : 0;
}

void CPatientLUT::MakePatientImportable(const std::wstring& folder)
{
    // The table of the parent folder, whose ExportIndex.mdb lists the patient.
    std::unique_ptr<CPatientLUT> table(new CPatientLUT());
    table->SetPatientPath(WithoutTrailingSeparators(folder) + L"/..");
    table->GenerateMetaData(folder);
    table->Close();
}

bool CPatientLUT::GenerateMetaData(const std::wstring& folderText)
{
    const std::wstring folder = WithoutTrailingSeparators(strUtil::cleanFilePath(folderText)) + L"/";
    const std::wstring name = lastFolderComponent(folder);
    // A folder whose name cannot be a MasterID is left as it is.
    if (!IsPatientFolderName(SanitizeFolderName(name)) || SanitizeFolderName(name) != name)
        return false;
    const std::wstring recordPath = folder + L"patient.xml";
    CEntity patient(recordPath.c_str(), L"patient", 0);
    patient.SetValue(L"MasterID", CEntityValue(name));
    patient.SetValue(L"ID", CEntityValue(name));
    patient.Save(recordPath.c_str());

    if (Create())
        AddRecord(patient, CEntity(), L"", true);

    std::unique_ptr<CStudyLUT> studies = CStudyLUT::newInstance(folder + L"..");
    std::error_code error;
    for (std::filesystem::directory_iterator it(platform::toPath(folder), error), end; !error && it != end;
         it.increment(error)) {
        std::error_code typeError;
        if (it->is_directory(typeError) && !it->is_symlink(typeError))
            GenerateStudyMetaData(platform::fromPath(it->path()), patient, *studies);
    }
    studies->Close();
    return false;
}

void CPatientLUT::GenerateStudyMetaData(const std::wstring& studyFolder, const CEntity& patient, CStudyLUT& studies)
{
    const bool byToday = sysutil::GetProfileIntW(Patient::kSettingsSection, L"CreateImportMetaByCurrentDate", 1) != 0;
    COleDateTime studyDate = byToday ? COleDateTime::GetCurrentTime() : COleDateTime();
    const std::filesystem::path folder = platform::toPath(WithoutTrailingSeparators(studyFolder));
    const std::wstring folderName = platform::fromPath(folder.filename());
    const std::wstring examType = CApplication(CString(folderName)).isValid() ? folderName : L"Generic";

    int imageCount = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError) || !isIndexedImage(it->path()))
            continue;
        ++imageCount;
        const std::wstring image = platform::fromPath(it->path());
        const std::wstring objectPath = image + L".xml";
        CEntity object(objectPath.c_str(), L"object", 0);
        const COleDateTime imageTime = imageLocalTime(image);
        if (studyDate.GetStatus() != COleDateTime::valid || studyDate == COleDateTime())
            studyDate = imageTime;
        object.SetValue(L"ID", CEntityValue(platform::fromPath(it->path().filename())));
        object.SetValueDateTime(L"time", imageTime, 1, 1, 0);
        object.SetValue(L"examtype", CEntityValue(examType));
        object.SetValue(L"imagecount", imageCount);
        object.Save(objectPath.c_str());
    }
    if (imageCount == 0)
        return;
    const std::wstring sid = StudyID(studyDate, examType);
    if (!renameStudyFolder(folder, sid))
        return;
    const std::wstring recordPath = platform::fromPath(folder.parent_path() / platform::toPath(sid)) + L"/study.xml";
    CEntity study(recordPath.c_str(), L"study", 0);
    study.SetValue(L"ID", CEntityValue(sid));
    study.SetValueDateTime(L"time", studyDate, 1, 1, 0);
    study.SetValue(L"exam_type", CEntityValue(examType));
    study.SetValue(L"selected_application", CEntityValue(examType));
    study.SetValue(L"imagecount", imageCount);
    study.Save(recordPath.c_str());
    studies.AddRecord(patient, study, L"", true);
}

std::wstring CPatientLUT::CopyPatient(const std::wstring& folder)
{
    const std::wstring source = WithoutTrailingSeparators(folder);
    std::error_code error;
    if (source.empty() || !std::filesystem::is_directory(platform::toPath(source), error))
        return {};
    const std::wstring name = lastFolderComponent(source);
    // The copy must land in a folder of its own below Temp.
    if (name.empty() || name == L"." || name == L"..")
        return {};
    const std::wstring destination = WithoutTrailingSeparators(kvzPath::getPath(kvzPath::Temp, L"")) + L"/" + name;
    osUtils::CreateDirectoryW(destination);
    return CopyFolderContents(source, destination) ? destination : std::wstring();
}

int CPatientLUT::RepairDatabase(const std::wstring& folderText)
{
    const std::wstring folder = WithoutTrailingSeparators(folderText) + L"/";
    const std::wstring index = folder + L"index.mdb";
    const std::wstring temporary = folder + L"~index.tmp";
    const auto access = CSyncedFileAdmin::GetAccess(index);
    CriticalSectionLock lock(*access);
    std::error_code error;
    std::filesystem::remove(platform::toPath(temporary), error);

    IndexDatabase database;
    if (!database.open(index, false) ||
        !database.execute(IndexStatement{L"VACUUM INTO ?", {platform::fromPath(platform::toPath(temporary))}})) {
        const int code = database.lastError();
        kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_ERROR, 0)(L"_com_error::Error: %d",
                                                                                      code);
        const std::wstring description =
            database.isOpen() ? database.lastMessage() : L"The index file " + index + L" cannot be opened.";
        platform::gui::MessageBox(nullptr, description, utilsOrvena::GetProductName().str(),
                                  MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
        return 0;
    }
    database.close();
    std::filesystem::rename(platform::toPath(temporary), platform::toPath(index), error);
    if (error) {
        kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_ERROR, 0)(L"GetLastError: %d",
                                                                                      error.value());
        return 0;
    }
    return 1;
}
