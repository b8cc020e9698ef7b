/*
 * Copies the patient.xml and study.xml of an exam into a time-stamped folder under the store path,
 * then has the store process its queue. One CopyPandavoFiles takes loaded records, the other takes
 * study folders and finds the patient record one level above each; both copy through handOver. The
 * queue is processed once, after the last copy.
 */
#include "Patient/CPandavoStore.h"
#include "Patient/ExportFiles.h"
#include "Patient/Patient.h"

#include "platform/DateTime.h"
#include "platform/WideFormat.h"
#include "sysutil/kvzLogger.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// "<MasterID>-<ID>_%d%m%Y_%H%M%S" in the temporary folder; the names come
// from the records, so each is kept to one path component.
fs::path handOverFolder(const std::wstring& masterId, const std::wstring& studyId)
{
    // Read once, so that all parts of the name belong to the same moment. MasterID 12 and study 7
    // on 5 March 2024 at 09:04:02 give 12-7_05032024_090402.
    const SYSTEMTIME now = COleDateTime::GetLocalTime();
    const std::wstring name =
        platform::wformat(L"%s-%s_%02d%02d%04d_%02d%02d%02d", SafePathComponent(masterId).c_str(),
                          SafePathComponent(studyId).c_str(), now.wDay, now.wMonth, now.wYear, now.wHour,
                          now.wMinute, now.wSecond);
    return fs::path(CPandavoStore::GetStorePath()) / name;
}

void handOver(const fs::path& patientFile, const fs::path& studyFile, const std::wstring& masterId,
              const std::wstring& studyId)
{
    const fs::path folder = handOverFolder(masterId, studyId);
    std::error_code error;
    // With an error_code, a failure is reported in error rather than thrown.
    fs::create_directories(folder, error);
    kvzLogger::checkPath(__FILE__, "Patient::CopyPandavoFiles", __LINE__, folder.wstring().c_str());
    CopyFileWhole(patientFile, folder / "patient.xml");
    CopyFileWhole(studyFile, folder / "study.xml");
}

} // namespace

int Patient::CopyPandavoFiles(const CEntity& patient, const CEntity& study)
{
    if (CPandavoStore::GetStorePath().empty() || !patient.IsValid() || !study.IsValid())
        return 0;
    handOver(fs::path(patient.GetPath()), fs::path(study.GetPath()), patient.GetValueString(L"MasterID", L""),
             study.GetValueString(L"ID", L""));
    CPandavoStore::PostProcessQueue();
    return 1;
}

int Patient::CopyPandavoFiles(const std::vector<std::wstring>& studyFolders)
{
    if (CPandavoStore::GetStorePath().empty() || studyFolders.empty())
        return 0;
    for (const std::wstring& element : studyFolders) {
        kvzLogger::checkPath(__FILE__, __func__, __LINE__, element.c_str());
        // Either separator is accepted: for C:/p/12/7 the part above is C:/p/12. The element must
        // not end in a separator, or the part above would be the study folder itself and
        // patient.xml would be looked for there.
        const std::size_t last = element.find_last_of(L"/\\");
        const std::wstring above = last == std::wstring::npos ? std::wstring() : element.substr(0, last);
        const fs::path studyFile = fs::path(element) / "study.xml";
        const fs::path patientFile = fs::path(above) / "patient.xml";
        const CEntity patient(patientFile.wstring().c_str(), 0);
        const CEntity study(studyFile.wstring().c_str(), 0);
        handOver(patientFile, studyFile, patient.GetValueString(L"MasterID", L""), study.GetValueString(L"ID", L""));
    }
    CPandavoStore::PostProcessQueue();
    return 1;
}
