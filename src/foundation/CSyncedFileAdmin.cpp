/*
 * Keeps two process-wide tables keyed by normalized path, one of shared locks and one of
 * modification stamps, each guarded by its own lock. The registry holds weak references, so a
 * path's lock lives as long as some caller holds it and is created anew afterwards.
 */
#include "foundation/CSyncedFileAdmin.h"

#include "foundation/CriticalSectionLock.h"
#include "foundation/strUtil.h"

#include <cwctype>
#include <map>
#include <tuple>

namespace {

struct FileAdminState {
    CriticalSection registryLock;
    std::map<std::wstring, std::weak_ptr<CriticalSection>> registry;
    CriticalSection stampLock;
    std::map<std::wstring, SYSTEMTIME> stamps;
};

FileAdminState& state()
{
    static FileAdminState s;
    return s;
}

// Built at load time so that the first callers on several threads find it.
[[maybe_unused]] const FileAdminState& g_loadTimeState = state();

// Cleaning and lowercasing make "C:\Data\A.xml" and "c:\data\a.XML" one key; both tables must use
// it or the entries would not match.
std::wstring pathKey(const std::wstring& path)
{
    std::wstring key = strUtil::cleanFilePath(path);
    for (wchar_t& ch : key)
        ch = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(ch)));
    return key;
}

void sweepDeadLocks(std::map<std::wstring, std::weak_ptr<CriticalSection>>& registry)
{
    for (auto it = registry.begin(); it != registry.end();) {
        if (it->second.expired())
            it = registry.erase(it);
        else
            ++it;
    }
}

// Field by field, so that a stamp with out-of-range fields still orders
// sensibly; for calendar-valid stamps this is the order of their
// fixed-width text forms.
auto chronoTuple(const SYSTEMTIME& t)
{
    return std::make_tuple(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
}

} // namespace

std::shared_ptr<CriticalSection> CSyncedFileAdmin::GetAccess(const std::wstring& path)
{
    const std::wstring key = pathKey(path);
    FileAdminState& s = state();
    CriticalSectionLock lock(s.registryLock);
    // Sweeping comes before the reference into the map is taken, since the sweep may erase this
    // path's own dead entry.
    sweepDeadLocks(s.registry);
    std::weak_ptr<CriticalSection>& entry = s.registry[key];
    // Lookup and creation happen under one registryLock, so two threads asking for the same path
    // cannot end up with different locks.
    if (auto existing = entry.lock())
        return existing;
    auto created = std::make_shared<CriticalSection>();
    entry = created;
    return created;
}

std::shared_ptr<CriticalSection> CSyncedFileAdmin::GetAccess(const wchar_t* path)
{
    return GetAccess(path ? std::wstring(path) : std::wstring());
}

bool CSyncedFileAdmin::IsModified(const std::wstring& path, const SYSTEMTIME& since)
{
    const std::wstring key = pathKey(path);
    FileAdminState& s = state();
    CriticalSectionLock lock(s.stampLock);
    // An unknown path gets an all-zero stamp, which is not later than any time.
    const SYSTEMTIME& stamp = s.stamps.try_emplace(key, SYSTEMTIME{}).first->second;
    return chronoTuple(stamp) > chronoTuple(since);
}

void CSyncedFileAdmin::SetModified(const std::wstring& path)
{
    const std::wstring key = pathKey(path);
    // Stamps are local time, so the since passed to IsModified must be local time too.
    const SYSTEMTIME now = platform::GetLocalTime();
    FileAdminState& s = state();
    CriticalSectionLock lock(s.stampLock);
    s.stamps[key] = now;
}

SYSTEMTIME CSyncedFileAdmin::ResetSystemTime(SYSTEMTIME& time)
{
    time = SYSTEMTIME{};
    return time;
}

std::size_t CSyncedFileAdmin::RegistrySize()
{
    FileAdminState& s = state();
    CriticalSectionLock lock(s.registryLock);
    return s.registry.size();
}
