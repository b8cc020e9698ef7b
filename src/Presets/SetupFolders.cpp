/*
 * Builds paths inside configured folders and checks names before they become part of one.
 */
#include "Presets/SetupFolders.h"

#include "platform/FileName.h"
#include "sysutil/kvzPath.h"

#include <filesystem>

namespace setupfolders {

std::wstring folder(int pathId)
{
    return kvzPath::getPath(pathId, L"");
}

bool fileIn(int pathId, const std::wstring& name, std::wstring& path)
{
    if (name.empty())
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = name.find_first_of(L"/\\", start);
        // Components are compared whole, split at either separator: "a/../b" is refused, while
        // "a..b" passes. On refusal path is left as it was.
        const std::wstring part = name.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (part == L"..")
            return false;
        if (end == std::wstring::npos)
            break;
        start = end + 1;
    }
    path = folder(pathId) + name + L".xml";
    return true;
}

std::wstring title(const std::wstring& fileName)
{
    // Only the last dot counts: "plan.v2.xml" gives "plan.v2".
    const std::size_t dot = fileName.rfind(L'.');
    return dot == std::wstring::npos ? fileName : fileName.substr(0, dot);
}

void createFolder(int pathId)
{
    // Failure is not reported; a folder that already exists is no error.
    std::error_code ignored;
    std::filesystem::create_directories(platform::toPath(folder(pathId)), ignored);
}

} // namespace setupfolders
