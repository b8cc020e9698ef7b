#pragma once

#include <string>

namespace reportfile {

// Whether the path ends in ".xml", in any letter case: the XML form of a
// report or template file; every other name is the older archive form.
bool HasXmlExtension(const std::wstring& path);

// A name that the operator typed, or an application's name, as one
// component of a file name in the template and study folders: separators,
// ':' and leading dots become '_', so the name cannot reach another folder.
std::wstring SafeComponent(const std::wstring& name);

// The folder with one trailing '/', unless it is empty.
std::wstring WithSeparator(const std::wstring& folder);

} // namespace reportfile
