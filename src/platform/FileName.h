#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// File names cross between the system's wide texts and the file system here,
// and only here. The file system's side is UTF-8 whatever the process's
// locale; std::filesystem's own wide conversions follow the C++ locale,
// which nothing sets, and throw on the first character outside ASCII.
// Nothing in this file throws.
namespace platform {

// The file system's form of a wide name.
std::filesystem::path toPath(std::wstring_view name);

// The wide form of a name read from the file system, or nothing when its
// bytes are not UTF-8: such a name cannot be given back to the file system
// through a wide text, so a folder reader skips it. One line on the error
// stream names the skipped entry.
std::optional<std::wstring> listedName(const std::filesystem::path& path);

// The wide form of a name for showing or for building another name from it:
// bytes that are not UTF-8 read as U+FFFD.
std::wstring fromPath(const std::filesystem::path& path);

// True for a name that stays inside the folder it is joined to: not empty,
// not "." or "..", and without a separator (either one) or a NUL.
bool isPlainFileName(std::wstring_view name);

} // namespace platform
