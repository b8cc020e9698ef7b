#pragma once

#include <string>
#include <string_view>

// Pure string rules for file paths. Input may use either separator, output
// uses '/'. A drive prefix such as "C:" is treated as a plain first component
// and otherwise carries no meaning here.
namespace platform {

inline constexpr wchar_t kPathSeparator = L'/';

bool isPathSeparator(wchar_t ch);

// Every '\' becomes '/'.
std::wstring toNativeSeparators(std::wstring_view path);

// A path is not relative when it begins with a separator, or with a drive
// letter and a colon. The empty path is relative.
bool isRelativePath(std::wstring_view path);

// Removes "." segments and resolves each ".." against the segment before it.
// The root ("/", "//", "X:/", "X:") is kept; ".." never climbs above it.
std::wstring canonicalizePath(std::wstring_view path);

// The path without its last component: "C:/a/b" -> "C:/a", "C:/a" -> "C:/",
// "/a" -> "/", "a" -> "", "C:/a/" -> "C:/a". A root stays as it is.
std::wstring removeFileSpec(std::wstring_view path);
// The part after the last separator (either kind): the file name.
std::wstring findFileName(std::wstring_view path);

} // namespace platform
