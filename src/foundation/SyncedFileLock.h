#pragma once

#include "foundation/CSyncedFileAdmin.h"
#include "foundation/CriticalSectionLock.h"

#include <memory>
#include <string>

// Holds a file's shared lock (CSyncedFileAdmin::GetAccess) for the lifetime
// of the object. The lock itself lives as long as this holder does: a lock
// entered on the section of a dropped GetAccess result would be freed while
// held and shut out no other reader or writer.
class SyncedFileLock {
public:
    explicit SyncedFileLock(const std::wstring& path);
    SyncedFileLock(const SyncedFileLock&) = delete;
    SyncedFileLock& operator=(const SyncedFileLock&) = delete;

private:
    // Declared before the lock: made first, freed last.
    std::shared_ptr<CriticalSection> m_access;
    CriticalSectionLock m_lock;
};
