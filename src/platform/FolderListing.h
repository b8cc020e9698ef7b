#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One entry of a folder: its name and its attributes (FILE_ATTRIBUTE_...,
// platform/FindData.h).
struct FolderEntry {
    std::wstring name;
    uint32_t attributes = 0;

    bool isDirectory() const;
    bool isTemporary() const;
};

// Whether a file name matches a search mask as the system's file searches
// read one: '*' stands for any run of characters, '?' for one, and letter
// case is ignored; "*" and "*.*" match every name.
bool matchesFileMask(std::wstring_view name, std::wstring_view mask);

// The entries of the folder (either separator accepted) whose names match
// the mask, in the order in which the file system returns them; "." and
// ".." are left out. Empty when the folder cannot be read.
std::vector<FolderEntry> listFolder(const std::wstring& folder, std::wstring_view mask);

} // namespace platform
