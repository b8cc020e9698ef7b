/*
 * Converts names between wide text and UTF-8 paths, and tests whether a name is a single path
 * component. listedName drops a name that would not survive the round trip, while fromPath accepts
 * the loss.
 */
#include "platform/FileName.h"

#include "platform/PrintableText.h"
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
    std::fprintf(stderr, "skipping a file name that is not UTF-8: %s\n", printableBytes(bytes).c_str());
    return std::nullopt;
}

std::wstring fromPath(const std::filesystem::path& path)
{
    return fromUtf8(path.native());
}

bool isPlainFileName(std::wstring_view name)
{
    // The explicit length 3 keeps the NUL in the set; a view made from the literal alone would end
    // after the backslash.
    constexpr std::wstring_view kLeaving(L"/\\\0", 3);
    return !name.empty() && name != L"." && name != L".." && name.find_first_of(kLeaving) == std::wstring_view::npos;
}

} // namespace platform
