#pragma once

#include <filesystem>
#include <functional>
#include <string>

// Files handed to outside services (the exam-sharing shadow folder, the
// reporting system's store) appear whole: each is written under a hidden
// temporary name in its target folder and then renamed, so a service that
// watches the folder never reads half a record.

// The hidden name target is written under before it is renamed to target.
std::filesystem::path PendingName(const std::filesystem::path& target);

// Copies from to to, replacing to; false when the copy failed (to is then
// left as it was).
bool CopyFileWhole(const std::filesystem::path& from, const std::filesystem::path& to);

// Copies the folder tree from into the folder into under from's name, or
// under "<name> (2)", "<name> (3)" ... when that name is taken. Each file
// copied is reported to copied (its path below from); false when any copy
// failed, in which case nothing is left under a visible name.
bool CopyTreeBeside(const std::filesystem::path& from, const std::filesystem::path& into,
                    const std::function<void(const std::filesystem::path&)>& copied);

// A file or folder name as one remote or local path component: the
// characters a folder name may not hold become "_" (as for patient folders)
// and a name of dots only becomes "_", so it never walks up a tree. Empty
// stays empty.
std::wstring SafePathComponent(const std::wstring& name);
