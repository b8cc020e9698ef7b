/*
 * Keeps the paths of an export in sets and fills them by walking folders on disk. Patients and
 * studies are recorded by the path of their xml file, which serves as a marker against queuing
 * them twice, while their files go one by one through AddToQueue into m_files. Removal walks the
 * disk again in the same way. Sizes are read from disk at each call and not stored.
 */
#include "widgets/CFileQueue.h"

#include "platform/FileName.h"
#include "platform/FolderListing.h"
#include "platform/PathString.h"
#include "platform/Utf8.h"
#include "sysutil/kvzLogger.h"
#include "widgets/FilePaths.h"

#include <algorithm>
#include <filesystem>
#include <iterator>

namespace {

constexpr char kFileQueueSource[] = "widgets/CFileQueue.cpp";
constexpr wchar_t kEveryFile[] = L"*.*";

// The sets are ordered case-sensitively, so their own lookup cannot answer this and every entry
// may have to be compared.
bool holdsNoCase(const std::set<CString>& set, const CString& path)
{
    return std::any_of(set.begin(), set.end(), [&](const CString& entry) { return entry.CompareNoCase(path) == 0; });
}

// The folder above: trailing separators trimmed, then the last component removed.
CString parentFolder(const CString& folder)
{
    // AddStudyToQueue passes a path that already ends in a separator, hence the trimming:
    // "/data/p1/s1/" becomes "/data/p1/s1" and then "/data/p1".
    CString trimmed = folder;
    trimmed.TrimRight(L"/\\");
    return CString(platform::removeFileSpec(trimmed.str()));
}

kvz::FileSize sizeOnDisk(const std::set<CString>& paths)
{
    kvz::FileSize total;
    for (const CString& path : paths) {
        // With an error code file_size does not throw; a path that is gone or unreadable adds
        // nothing to the total.
        std::error_code failed;
        const auto bytes = std::filesystem::file_size(platform::toPath(path.str()), failed);
        if (!failed)
            total += kvz::FileSize(bytes);
    }
    return total;
}

} // namespace

void CFileQueue::AddFilesToQueue(const CString& folder, bool recursive, const CString& mask)
{
    const CString base = widgetspath::withSeparator(folder);
    if (base.IsEmpty())
        return;
    for (const platform::FolderEntry& entry : platform::listFolder(base.str(), mask.IsEmpty() ? kEveryFile : mask.str())) {
        const CString path = base + CString(entry.name);
        if (entry.isDirectory()) {
            if (recursive)
                AddFilesToQueue(path, true, CString());
        } else if (!entry.isTemporary()) {
            AddToQueue(path);
        }
    }
}

bool CFileQueue::AddPatientToQueue(const CString& folder)
{
    const CString patient = widgetspath::withSeparator(folder);
    const CString record = patient + L"patient.xml";
    if (holdsNoCase(m_patients, record))
        return false;
    // For "/data/p1" the marker is "/data/p1/patient.xml". It is recorded without a look at
    // whether that file exists.
    m_patients.insert(record);
    AddFilesToQueue(patient, true, CString());
    return true;
}

bool CFileQueue::AddStudyToQueue(const CString& folder)
{
    const CString study = widgetspath::withSeparator(folder);
    kvzLogger::checkPath(kFileQueueSource, "CFileQueue::AddStudyToQueue", __LINE__, study);
    const CString record = study + L"study.xml";
    if (holdsNoCase(m_studies, record))
        return false;
    m_studies.insert(record);
    AddFilesToQueue(study, true, CString());
    // Not recursive, so that the sibling studies in the patient folder are not drawn in.
    AddFilesToQueue(parentFolder(study), false, L"organ*.xml");
    return true;
}

int CFileQueue::AddToQueue(const CString& path)
{
    // The spelling queued first stays: after "A.dcm", adding "a.dcm" changes nothing. The check
    // scans the queue, so the cost of each addition grows with its size.
    if (FileExists(path) != -1)
        return 0;
    m_files.insert(path);
    return 1;
}

int CFileQueue::FileExists(const CString& path) const
{
    // The count follows the set's order, so the answer is an index for GetAt until the next
    // addition or removal.
    int position = 0;
    for (const CString& entry : m_files) {
        if (entry.CompareNoCase(path) == 0)
            return position;
        ++position;
    }
    return -1;
}

int CFileQueue::RemoveFromQueue(const CString& path)
{
    if (FileExists(path) == -1)
        return 0;
    // The check above ignores case but erase does not: with "A.dcm" queued, removing "a.dcm" gets
    // this far and still answers 0.
    return static_cast<int>(m_files.erase(path));
}

void CFileQueue::RemoveFilesFromQueue(const CString& folder)
{
    const CString base = widgetspath::withSeparator(folder);
    if (base.IsEmpty())
        return;
    // The disk decides what is removed, so a queued file that has since been deleted from the
    // folder stays in the queue.
    for (const platform::FolderEntry& entry : platform::listFolder(base.str(), kEveryFile)) {
        const CString path = base + CString(entry.name);
        if (entry.isDirectory())
            RemoveFilesFromQueue(path);
        else if (!entry.isTemporary())
            RemoveFromQueue(path);
    }
}

void CFileQueue::RemovePatientFromQueue(const CString& folder)
{
    const CString patient = widgetspath::withSeparator(folder);
    m_patients.erase(patient + L"patient.xml");
    RemoveFilesFromQueue(patient);
}

void CFileQueue::RemoveStudyFromQueue(const CString& folder)
{
    const CString study = widgetspath::withSeparator(folder);
    kvzLogger::checkPath(kFileQueueSource, "CFileQueue::RemoveStudyFromQueue", __LINE__, study);
    m_studies.erase(study + L"study.xml");
    // The organ files taken from the parent folder lie outside this walk and stay queued.
    RemoveFilesFromQueue(study);
}

void CFileQueue::ClearQueue()
{
    m_studies.clear();
    m_patients.clear();
    m_files.clear();
}

int CFileQueue::GetSize() const
{
    return static_cast<int>(m_files.size());
}

CString CFileQueue::GetAt(int index) const
{
    if (index < 0 || index >= GetSize())
        return {};
    // A set has no random access, so this steps through index entries; the range check above keeps
    // it short of end().
    return *std::next(m_files.begin(), index);
}

kvz::FileSize CFileQueue::GetTotalFileSize() const
{
    return sizeOnDisk(m_files);
}

kvz::FileSize CFileQueue::GetTotalConvertedFileSize() const
{
    return sizeOnDisk(m_converted);
}

void CFileQueue::RemoveConvertedFiles()
{
    for (const CString& path : m_converted)
        widgetspath::removeFile(path);
    // Every path is forgotten, whether or not its file could be deleted.
    m_converted.clear();
}
