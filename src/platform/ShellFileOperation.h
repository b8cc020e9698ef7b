#pragma once

#include <string>

// Operation codes and flags of the system's shell file operation.
enum : unsigned {
    FO_MOVE = 1,
    FO_COPY = 2,
    FO_DELETE = 3,
    FO_RENAME = 4,
};

enum : unsigned short {
    FOF_SILENT = 0x4,
    FOF_NOCONFIRMATION = 0x10,
    FOF_ALLOWUNDO = 0x40,
    FOF_SIMPLEPROGRESS = 0x100,
    FOF_NOCONFIRMMKDIR = 0x200,
    FOF_NOERRORUI = 0x400,
    FOF_NOCOPYSECURITYATTRIBS = 0x800,
};

namespace platform {

// Copies, moves, deletes or renames a file or a whole folder tree, without
// asking anyone: the flags only tell how much the original would have shown,
// and there is no recycle bin, so a delete is final. A copy or move into an
// existing folder puts the source inside it under its own name; otherwise
// `to` is the new path, and missing folders above it are made. Existing
// files are replaced; symbolic links are copied as links. A rename never
// replaces anything. Answers 0, or the errno-style code of the failure.
int shellFileOperation(unsigned operation, const std::wstring& from, const std::wstring* to, unsigned flags);

} // namespace platform
