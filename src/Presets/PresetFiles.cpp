#include "Presets/PresetFiles.h"

#include "commonui/utilsOrvena.h"
#include "platform/CString.h"
#include "platform/FileName.h"

#include <cwchar>
#include <filesystem>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace presetfiles {

int leadingInt(const std::wstring& text)
{
    return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10));
}

bool fileExists(const std::wstring& path)
{
    std::error_code ignored;
    return !path.empty() && fs::exists(platform::toPath(path), ignored);
}

bool directoryExists(const std::wstring& path)
{
    std::error_code ignored;
    return !path.empty() && fs::is_directory(platform::toPath(path), ignored);
}

std::wstring fileName(const std::wstring& path)
{
    const std::size_t separator = path.find_last_of(L"/\\");
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

CEntity documentRoot(const std::wstring& path)
{
    if (!fileExists(path))
        return CEntity();
    return CEntity(path.c_str(), 0);
}

void makeWritable(const std::wstring& path)
{
    utilsOrvena::CheckFileIsWritable(path.c_str());
}

std::vector<FolderEntry> listFolder(const std::wstring& folder)
{
    std::vector<FolderEntry> entries;
    std::error_code error;
    fs::directory_iterator it(platform::toPath(folder), error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::optional<std::wstring> name = platform::listedName(it->path().filename());
        if (!name)
            continue;
        std::error_code ignored;
        entries.push_back({*name, platform::fromPath(it->path()), it->is_directory(ignored)});
    }
    return entries;
}

std::vector<FolderEntry> filesWithExtension(const std::wstring& folder, const std::wstring& extension)
{
    std::vector<FolderEntry> files;
    for (FolderEntry& entry : listFolder(folder)) {
        const std::size_t dot = entry.name.rfind(L'.');
        if (!entry.directory && dot != std::wstring::npos &&
            CString(entry.name.substr(dot)).CompareNoCase(extension.c_str()) == 0)
            files.push_back(std::move(entry));
    }
    return files;
}

} // namespace presetfiles
