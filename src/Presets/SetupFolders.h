#pragma once

#include <string>

// Paths of setup and GUI files in their named folders.
namespace setupfolders {

// The folder with its separator, "" when it is not configured.
std::wstring folder(int pathId);
// folder + name + ".xml" when name is a plain file title; false for an
// empty name or one with a ".." component, which would leave the folder.
bool fileIn(int pathId, const std::wstring& name, std::wstring& path);
// The file name without its extension.
std::wstring title(const std::wstring& fileName);
void createFolder(int pathId);

} // namespace setupfolders
