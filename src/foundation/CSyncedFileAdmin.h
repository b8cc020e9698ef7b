#pragma once

#include "foundation/CriticalSection.h"
#include "platform/SystemTime.h"

#include <memory>
#include <string>

// One shared lock per file path for every reader and writer of that file in
// the process, and a modification stamp per path that writers set.
//
// A file's reader or writer calls GetAccess, holds a CriticalSectionLock on
// the result for the whole read or write, and after a successful write calls
// SetModified.
class CSyncedFileAdmin {
public:
    CSyncedFileAdmin() = delete;

    // Never null. Forms of one path that differ in letter case, separator
    // direction or doubled separators share one lock while any holder lives.
    static std::shared_ptr<CriticalSection> GetAccess(const std::wstring& path);
    static std::shared_ptr<CriticalSection> GetAccess(const wchar_t* path);

    // True when the path's recorded stamp is later than since. A path that
    // was never saved counts as saved at the earliest time.
    static bool IsModified(const std::wstring& path, const SYSTEMTIME& since);
    static void SetModified(const std::wstring& path);

    // Clears all fields of time and returns the cleared value.
    static SYSTEMTIME ResetSystemTime(SYSTEMTIME& time);

    // The number of live and dead entries in the lock registry.
    static std::size_t RegistrySize();
};
