/*
 * Tests and builds the names and folders of report files purely as text, without touching the
 * disk.
 */
#include "Reporting/ReportFileName.h"

#include <algorithm>
#include <cwctype>

namespace reportfile {

bool HasXmlExtension(const std::wstring& path)
{
    // Shorter names would make the subtraction below wrap.
    if (path.size() < 4)
        return false;
    std::wstring ending = path.substr(path.size() - 4);
    std::transform(ending.begin(), ending.end(), ending.begin(), [](wchar_t c) { return std::towlower(c); });
    return ending == L".xml";
}

std::wstring SafeComponent(const std::wstring& name)
{
    std::wstring safe = name;
    for (wchar_t& c : safe)
        if (c == L'/' || c == L'\\' || c == L':')
            c = L'_';
    // Only the dots at the front change: "../a.b" is ".._a.b" after the first loop and "___a.b"
    // after this one.
    for (wchar_t& c : safe) {
        if (c != L'.')
            break;
        c = L'_';
    }
    return safe;
}

std::wstring WithSeparator(const std::wstring& folder)
{
    if (folder.empty() || folder.back() == L'/' || folder.back() == L'\\')
        return folder;
    return folder + L'/';
}

} // namespace reportfile
