#include "dicom/DicomQueueFile.h"

#include "foundation/CEntity.h"
#include "foundation/SyncedFileLock.h"
#include "platform/DateTime.h"
#include "platform/FileName.h"
#include "platform/WideFormat.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace {

CEntity dicomQueueFileLoad(const std::wstring& path)
{
    CEntity queue;
    std::error_code error;
    // A queue file that is not there yet is an empty queue.
    const bool present = std::filesystem::exists(platform::toPath(path), error);
    if (!present || !queue.Load(path.c_str(), 0) || !queue.IsValid())
        queue = CEntity(L"queue");
    return queue.GetRoot();
}

std::vector<CEntity> dicomQueueFileItems(const CEntity& root)
{
    std::vector<CEntity> items;
    root.GetChildElements(items);
    return items;
}

CEntity dicomQueueFileFind(const CEntity& root, const std::wstring& object)
{
    for (const CEntity& item : dicomQueueFileItems(root)) {
        if (item.GetAttribute(L"object") == object)
            return item;
    }
    return {};
}

std::wstring dicomQueueFileNow()
{
    const SYSTEMTIME now = COleDateTime::GetLocalTime();
    return platform::wformat(L"%04d%02d%02d%02d%02d%02d", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                             now.wSecond);
}

// The item's copy, attempts and all, appended to another queue.
void dicomQueueFileCopy(const CEntity& item, const CEntity& into)
{
    CEntity copy(L"item", into);
    CEntity::AttributeMap attributes;
    item.GetAttributes(attributes, true);
    copy.SetAttributes(attributes);
    std::vector<CEntity> attempts;
    item.GetChildrenByName(attempts, L"attempt", false);
    for (const CEntity& attempt : attempts) {
        CEntity attemptCopy(L"attempt", copy);
        CEntity::AttributeMap values;
        attempt.GetAttributes(values, true);
        attemptCopy.SetAttributes(values);
    }
}

} // namespace

DicomQueueFile::DicomQueueFile(std::wstring queuePath, std::wstring failedPath, const wchar_t* timeAttribute,
                               const wchar_t* countAttribute)
    : m_queuePath(std::move(queuePath)),
      m_failedPath(std::move(failedPath)),
      m_timeAttribute(timeAttribute),
      m_countAttribute(countAttribute)
{
}

DicomQueueFile DicomQueueFile::Storage(const std::wstring& folder)
{
    return DicomQueueFile(folder + L"dcm_storage_queue.xml", folder + L"dcm_storage_failed.xml",
                          L"laststorageattempt", L"storageattempts");
}

DicomQueueFile DicomQueueFile::Print(const std::wstring& folder)
{
    return DicomQueueFile(folder + L"dcm_print_queue.xml", {}, L"lastprintattempt", L"printattempts");
}

bool DicomQueueFile::Add(const std::vector<std::wstring>& objects)
{
    const std::wstring& path = QueuePath();
    SyncedFileLock lock(path);
    CEntity root = dicomQueueFileLoad(path);
    for (const std::wstring& object : objects) {
        if (object.empty() || dicomQueueFileFind(root, object).IsValid())
            continue;
        CEntity item(L"item", root);
        item.SetAttribute(L"object", object);
    }
    return root.Save(path.c_str()) != 0;
}

std::vector<std::wstring> DicomQueueFile::Pending() const
{
    const std::wstring& path = QueuePath();
    SyncedFileLock lock(path);
    std::vector<std::wstring> objects;
    for (const CEntity& item : dicomQueueFileItems(dicomQueueFileLoad(path)))
        objects.push_back(item.GetAttribute(L"object"));
    return objects;
}

bool DicomQueueFile::Done(const std::wstring& object)
{
    const std::wstring& path = QueuePath();
    SyncedFileLock lock(path);
    CEntity root = dicomQueueFileLoad(path);
    CEntity item = dicomQueueFileFind(root, object);
    if (!item.IsValid())
        return true;
    item.Delete();
    return root.Save(path.c_str()) != 0;
}

bool DicomQueueFile::Failed(const std::wstring& object, const std::wstring& scp, int maxAttempts)
{
    const std::wstring& path = QueuePath();
    SyncedFileLock lock(path);
    CEntity root = dicomQueueFileLoad(path);
    CEntity item = dicomQueueFileFind(root, object);
    if (!item.IsValid())
        return false;
    CEntity attempt;
    std::vector<CEntity> attempts;
    item.GetChildrenByName(attempts, L"attempt", false);
    for (const CEntity& candidate : attempts) {
        if (candidate.GetAttribute(L"scp") == scp)
            attempt = candidate;
    }
    if (!attempt.IsValid()) {
        attempt = CEntity(L"attempt", item);
        attempt.SetAttribute(L"scp", scp);
    }
    const int count = attempt.GetAttributeInt(m_countAttribute, 0) + 1;
    attempt.SetAttribute(m_countAttribute, count);
    attempt.SetAttribute(m_timeAttribute, dicomQueueFileNow());
    if (count < maxAttempts || m_failedPath.empty())
        return root.Save(path.c_str()) != 0;

    // Written to the failed list before it leaves the queue, so that a
    // crash between the two saves keeps it in one of them.
    const std::wstring& failedPath = FailedPath();
    {
        SyncedFileLock failedLock(failedPath);
        CEntity failed = dicomQueueFileLoad(failedPath);
        dicomQueueFileCopy(item, failed);
        if (!failed.Save(failedPath.c_str())) {
            root.Save(path.c_str());
            return false;
        }
    }
    item.Delete();
    return root.Save(path.c_str()) != 0;
}
