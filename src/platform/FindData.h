#pragma once

#include "platform/FileTime.h"

#include <cstdint>
#include <string>

// File attributes as the system's file listings know them. Here a name
// starting with '.' is hidden, a symbolic link is a reparse point, a file
// without any write bit is read-only, and a file under one of the names the
// system writes before renaming it into place is temporary
// (platform/TemporaryFileName.h).
enum : uint32_t {
    FILE_ATTRIBUTE_READONLY = 0x1,
    FILE_ATTRIBUTE_HIDDEN = 0x2,
    FILE_ATTRIBUTE_DIRECTORY = 0x10,
    FILE_ATTRIBUTE_ARCHIVE = 0x20,
    FILE_ATTRIBUTE_NORMAL = 0x80,
    FILE_ATTRIBUTE_TEMPORARY = 0x100,
    FILE_ATTRIBUTE_REPARSE_POINT = 0x400,
};

// What a file listing tells of one entry.
struct WIN32_FIND_DATAW {
    uint32_t dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    uint32_t nFileSizeHigh;
    uint32_t nFileSizeLow;
    uint32_t dwReserved0;
    uint32_t dwReserved1;
    wchar_t cFileName[260];
    wchar_t cAlternateFileName[14];
};

namespace platform {

// False, data untouched, when the path names nothing (a link is described
// itself, not its target). A name longer than the field is cut.
bool findData(const std::wstring& path, WIN32_FIND_DATAW& data);

} // namespace platform
