#include "widgets/FilePaths.h"

#include "platform/FileName.h"
#include "platform/PathString.h"
#include "platform/Utf8.h"

#include <filesystem>

namespace {

std::filesystem::path osPath(const CString& path)
{
    return platform::toPath(path.str());
}

std::size_t lastSeparator(const std::wstring& path)
{
    return path.find_last_of(L"/\\");
}

} // namespace

namespace widgetspath {

CString withSeparator(const CString& folder)
{
    std::wstring text = platform::toNativeSeparators(folder.str());
    if (!text.empty() && text.back() != platform::kPathSeparator)
        text += platform::kPathSeparator;
    return CString(text);
}

CString fileName(const CString& path)
{
    const std::wstring& text = path.str();
    const auto separator = lastSeparator(text);
    return CString(separator == std::wstring::npos ? text : text.substr(separator + 1));
}

CString replaceExtension(const CString& path, const wchar_t* extension)
{
    const std::wstring& text = path.str();
    const auto separator = lastSeparator(text);
    const auto dot = text.rfind(L'.');
    const bool hasExtension = dot != std::wstring::npos && (separator == std::wstring::npos || dot > separator);
    return CString((hasExtension ? text.substr(0, dot) : text) + extension);
}

bool isFile(const CString& path)
{
    std::error_code ignored;
    return !path.IsEmpty() && std::filesystem::is_regular_file(osPath(path), ignored);
}

bool exists(const CString& path)
{
    std::error_code ignored;
    return !path.IsEmpty() && std::filesystem::exists(osPath(path), ignored);
}

void removeFile(const CString& path)
{
    std::error_code ignored;
    if (!path.IsEmpty() && !std::filesystem::is_directory(std::filesystem::symlink_status(osPath(path), ignored)))
        std::filesystem::remove(osPath(path), ignored);
}

} // namespace widgetspath
