#pragma once

#include "foundation/CEntity.h"

#include <string>
#include <vector>

// File and text helpers shared by the preset classes.
namespace presetfiles {

// The leading integer of a text as the C library reads it: blanks skipped,
// an optional sign, digits; 0 when there are none.
int leadingInt(const std::wstring& text);

bool fileExists(const std::wstring& path);
bool directoryExists(const std::wstring& path);
// The last component of a path (either separator).
std::wstring fileName(const std::wstring& path);
// The root element of the file; empty, without a word on the console, when
// the file is missing or does not parse.
CEntity documentRoot(const std::wstring& path);
// Clears a read-only mode so the file can be replaced or removed.
void makeWritable(const std::wstring& path);

// The entries of a folder in the order the file system lists them; a
// missing folder lists nothing.
struct FolderEntry {
    std::wstring name;
    std::wstring path;
    bool directory = false;
};
std::vector<FolderEntry> listFolder(const std::wstring& folder);
// The files (not folders) whose extension, from the last dot, is the given
// one ignoring case.
std::vector<FolderEntry> filesWithExtension(const std::wstring& folder, const std::wstring& extension);

} // namespace presetfiles
