#include "foundation/strUtil.h"

#include "platform/PathString.h"
#include "platform/TextReplace.h"

namespace strUtil {

std::wstring cleanFilePath(const std::wstring& path)
{
    if (path.size() < 2)
        return {};

    std::wstring rest = path.substr(1);
    findandreplace(rest, L"\\", L"/");
    // Three halvings: a run of up to eight separators ends as one.
    for (int pass = 0; pass < 3; ++pass)
        findandreplace(rest, L"//", L"/");

    // The first character stays out of the collapsing so that both leading
    // separators of a network path survive.
    std::wstring result(1, platform::isPathSeparator(path[0]) ? platform::kPathSeparator : path[0]);
    result += rest;

    if (!platform::isRelativePath(result))
        result = platform::canonicalizePath(result);
    return result;
}

void findandreplace(std::wstring& text, const std::wstring& find, const std::wstring& replacement)
{
    platform::replaceAll(text, find, replacement);
}

} // namespace strUtil
