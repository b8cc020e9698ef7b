/*
 * Fetches the path's section, keeps it alive, then locks it.
 */
#include "foundation/SyncedFileLock.h"

SyncedFileLock::SyncedFileLock(const std::wstring& path)
    : m_access(CSyncedFileAdmin::GetAccess(path)), m_lock(*m_access)
{
}
