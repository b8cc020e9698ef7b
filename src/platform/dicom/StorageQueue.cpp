#include "platform/dicom/StorageQueue.h"

#include "foundation/CEntity.h"
#include "foundation/CSyncedFileAdmin.h"
#include "foundation/CriticalSectionLock.h"
#include "platform/DateTime.h"
#include "platform/FileName.h"
#include "platform/WideFormat.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace {

CEntity storageQueueLoad(const std::wstring& path)
{
    CEntity queue;
    std::error_code error;
    // A queue file that is not there yet is an empty queue.
    const bool present = std::filesystem::exists(platform::toPath(path), error);
    if (!present || !queue.Load(path.c_str(), 0) || !queue.IsValid())
        queue = CEntity(L"queue");
    return queue.GetRoot();
}

std::vector<CEntity> storageQueueItems(const CEntity& root)
{
    std::vector<CEntity> items;
    root.GetChildElements(items);
    return items;
}

CEntity storageQueueFind(const CEntity& root, const std::wstring& object)
{
    for (const CEntity& item : storageQueueItems(root)) {
        if (item.GetAttribute(L"object") == object)
            return item;
    }
    return {};
}

std::wstring storageQueueNow()
{
    const SYSTEMTIME now = COleDateTime::GetLocalTime();
    return platform::wformat(L"%04d%02d%02d%02d%02d%02d", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                             now.wSecond);
}

// The item's copy, attempts and all, appended to another queue.
void storageQueueCopy(const CEntity& item, const CEntity& into)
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

StorageQueue::StorageQueue(std::wstring folder) : m_folder(std::move(folder)) {}

bool StorageQueue::Add(const std::vector<std::wstring>& objects)
{
    const std::wstring path = QueuePath();
    CriticalSectionLock lock(*CSyncedFileAdmin::GetAccess(path));
    CEntity root = storageQueueLoad(path);
    for (const std::wstring& object : objects) {
        if (object.empty() || storageQueueFind(root, object).IsValid())
            continue;
        CEntity item(L"item", root);
        item.SetAttribute(L"object", object);
    }
    return root.Save(path.c_str()) != 0;
}

std::vector<std::wstring> StorageQueue::Pending() const
{
    const std::wstring path = QueuePath();
    CriticalSectionLock lock(*CSyncedFileAdmin::GetAccess(path));
    std::vector<std::wstring> objects;
    for (const CEntity& item : storageQueueItems(storageQueueLoad(path)))
        objects.push_back(item.GetAttribute(L"object"));
    return objects;
}

bool StorageQueue::Stored(const std::wstring& object)
{
    const std::wstring path = QueuePath();
    CriticalSectionLock lock(*CSyncedFileAdmin::GetAccess(path));
    CEntity root = storageQueueLoad(path);
    CEntity item = storageQueueFind(root, object);
    if (!item.IsValid())
        return true;
    item.Delete();
    return root.Save(path.c_str()) != 0;
}

bool StorageQueue::Failed(const std::wstring& object, const std::wstring& scp, int maxAttempts)
{
    const std::wstring path = QueuePath();
    CriticalSectionLock lock(*CSyncedFileAdmin::GetAccess(path));
    CEntity root = storageQueueLoad(path);
    CEntity item = storageQueueFind(root, object);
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
    const int count = attempt.GetAttributeInt(L"storageattempts", 0) + 1;
    attempt.SetAttribute(L"storageattempts", count);
    attempt.SetAttribute(L"laststorageattempt", storageQueueNow());
    if (count < maxAttempts)
        return root.Save(path.c_str()) != 0;

    // Written to the failed list before it leaves the queue, so that a
    // crash between the two saves keeps it in one of them.
    const std::wstring failedPath = FailedPath();
    {
        CriticalSectionLock failedLock(*CSyncedFileAdmin::GetAccess(failedPath));
        CEntity failed = storageQueueLoad(failedPath);
        storageQueueCopy(item, failed);
        if (!failed.Save(failedPath.c_str())) {
            root.Save(path.c_str());
            return false;
        }
    }
    item.Delete();
    return root.Save(path.c_str()) != 0;
}
