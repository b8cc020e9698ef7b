#pragma once

#include <string>
#include <vector>

// A DICOM service's pending work in the patient root: a root "queue" with
// one "item" per object ("object": its path), each with one "attempt" per
// peer (the time of the last attempt as yyyyMMddHHmmss, the number of
// attempts, "scp"). The store keeps "dcm_storage_queue.xml"
// ("laststorageattempt", "storageattempts") and the work that failed for
// good in "dcm_storage_failed.xml"; the print service keeps
// "dcm_print_queue.xml" ("lastprintattempt", "printattempts"). Every change
// is made under the file's lock and saved whole.
class DicomQueueFile {
public:
    // folder: the patient root, ending with a separator.
    static DicomQueueFile Storage(const std::wstring& folder);
    static DicomQueueFile Print(const std::wstring& folder);

    const std::wstring& QueuePath() const { return m_queuePath; }
    // Empty for a queue without a failed list.
    const std::wstring& FailedPath() const { return m_failedPath; }

    // Queues the objects not queued yet.
    bool Add(const std::vector<std::wstring>& objects);
    // The queued objects, in order.
    std::vector<std::wstring> Pending() const;
    // The object reached the peer (or is gone): its entry goes.
    bool Done(const std::wstring& object);
    // A failed attempt at the peer scp: counted on the object's entry; at
    // maxAttempts the entry moves to the failed file, if the queue has one.
    bool Failed(const std::wstring& object, const std::wstring& scp, int maxAttempts);

private:
    DicomQueueFile(std::wstring queuePath, std::wstring failedPath, const wchar_t* timeAttribute,
                   const wchar_t* countAttribute);

    std::wstring m_queuePath;
    std::wstring m_failedPath;
    const wchar_t* m_timeAttribute;
    const wchar_t* m_countAttribute;
};
