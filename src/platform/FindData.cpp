/*
 * Describes one file system entry from a single statx call that does not follow links. The
 * attributes come from the mode bits and the name, the times are moved to the 1601 epoch, and the
 * record is written only after statx has succeeded.
 */
#include "platform/FindData.h"

#include "platform/FileName.h"
#include "platform/TemporaryFileName.h"
#include "platform/Utf8.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cwchar>
#include <filesystem>

namespace {

FILETIME fileTime(const statx_timestamp& time)
{
    // Seconds before 1970 are negative, but the unsigned sum wraps modulo 2^64 and still comes out
    // right: -1 s gives 116444735990000000.
    const uint64_t units = platform::kFileTimeUnixEpoch + static_cast<uint64_t>(time.tv_sec) * 10000000u
        + time.tv_nsec / 100u;
    return FILETIME{static_cast<uint32_t>(units), static_cast<uint32_t>(units >> 32)};
}

uint32_t attributesOf(const struct statx& info, const std::wstring& name)
{
    uint32_t attributes = 0;
    if (S_ISDIR(info.stx_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (S_ISLNK(info.stx_mode))
        attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    if (!name.empty() && name.front() == L'.' && name != L"." && name != L"..")
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    // One write bit, be it the owner's, the group's or the others', is enough to keep the entry
    // from being read-only.
    if ((info.stx_mode & 0222) == 0)
        attributes |= FILE_ATTRIBUTE_READONLY;
    if (S_ISREG(info.stx_mode) && platform::isTemporaryFileName(name))
        attributes |= FILE_ATTRIBUTE_TEMPORARY;
    // ARCHIVE and NORMAL are fallbacks, so neither appears together with another flag.
    if (attributes == 0)
        attributes = S_ISREG(info.stx_mode) ? FILE_ATTRIBUTE_ARCHIVE : FILE_ATTRIBUTE_NORMAL;
    return attributes;
}

} // namespace

namespace platform {

bool findData(const std::wstring& path, WIN32_FIND_DATAW& data)
{
    struct statx info {};
    if (path.empty()
        || ::statx(AT_FDCWD, toUtf8(path).c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &info) != 0)
        return false;
    data = WIN32_FIND_DATAW{};
    std::wstring name = fromPath(toPath(path).filename());
    // A trailing separator leaves the last component empty: "/a/b/" takes "b" from its parent
    // path. The root keeps an empty name.
    if (name.empty())
        name = fromPath(toPath(path).parent_path().filename());
    data.dwFileAttributes = attributesOf(info, name);
    // Not every file system records a creation time; the mask tells whether this one did, and the
    // last write stands in if not.
    data.ftCreationTime = fileTime((info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_mtime);
    data.ftLastAccessTime = fileTime(info.stx_atime);
    data.ftLastWriteTime = fileTime(info.stx_mtime);
    // A directory keeps the zero size from the reset above.
    if (!S_ISDIR(info.stx_mode)) {
        data.nFileSizeHigh = static_cast<uint32_t>(info.stx_size >> 32);
        data.nFileSizeLow = static_cast<uint32_t>(info.stx_size);
    }
    // One place is kept for the terminator, so at most 259 characters are copied.
    const size_t length = std::min<size_t>(name.size(), std::size(data.cFileName) - 1);
    std::wmemcpy(data.cFileName, name.c_str(), length);
    data.cFileName[length] = L'\0';
    return true;
}

} // namespace platform
