#include "platform/FileName.h"

#include "platform/Utf8.h"

#include <cstdio>

namespace platform {

std::filesystem::path toPath(std::wstring_view name)
{
    return std::filesystem::path(toUtf8(name));
}

std::optional<std::wstring> listedName(const std::filesystem::path& path)
{
    const std::string& bytes = path.native();
    if (isUtf8(bytes))
        return fromUtf8(bytes);
    std::string shown;
    for (unsigned char ch : bytes) {
        if (ch >= 0x20 && ch < 0x7F) {
            shown.push_back(static_cast<char>(ch));
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", ch);
            shown += escaped;
        }
    }
    std::fprintf(stderr, "skipping a file name that is not UTF-8: %s\n", shown.c_str());
    return std::nullopt;
}

std::wstring fromPath(const std::filesystem::path& path)
{
    return fromUtf8(path.native());
}

bool isPlainFileName(std::wstring_view name)
{
    constexpr std::wstring_view kLeaving(L"/\\\0", 3);
    return !name.empty() && name != L"." && name != L".." && name.find_first_of(kLeaving) == std::wstring_view::npos;
}

} // namespace platform
