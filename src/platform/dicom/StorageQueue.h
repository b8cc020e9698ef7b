#pragma once

#include <string>
#include <vector>

// The store's pending work ("dcm_storage_queue.xml") and the work that
// failed for good ("dcm_storage_failed.xml") in the patient root: a root
// "queue" with one "item" per object ("object": its path), each with one
// "attempt" per peer ("laststorageattempt" yyyyMMddHHmmss,
// "storageattempts", "scp"). Every change is made under the file's lock and
// saved whole.
class StorageQueue {
public:
    // folder: the patient root, ending with a separator.
    explicit StorageQueue(std::wstring folder);

    std::wstring QueuePath() const { return m_folder + L"dcm_storage_queue.xml"; }
    std::wstring FailedPath() const { return m_folder + L"dcm_storage_failed.xml"; }

    // Queues the objects not queued yet.
    bool Add(const std::vector<std::wstring>& objects);
    // The queued objects, in order.
    std::vector<std::wstring> Pending() const;
    // The object reached the peer: its entry goes.
    bool Stored(const std::wstring& object);
    // A failed attempt at the peer scp: counted on the object's entry; at
    // maxAttempts the entry moves to the failed file.
    bool Failed(const std::wstring& object, const std::wstring& scp, int maxAttempts);

private:
    const std::wstring m_folder;
};
