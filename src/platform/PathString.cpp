#include "platform/PathString.h"

#include <vector>

namespace platform {

namespace {

bool hasDrivePrefix(std::wstring_view path)
{
    if (path.size() < 2 || path[1] != L':')
        return false;
    const wchar_t c = path[0];
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

// Length of the root: "//" (network), "/" , "X:/" or "X:"; 0 for a relative path.
std::size_t rootLength(std::wstring_view path)
{
    if (path.size() >= 2 && isPathSeparator(path[0]) && isPathSeparator(path[1]))
        return 2;
    if (!path.empty() && isPathSeparator(path[0]))
        return 1;
    if (hasDrivePrefix(path))
        return (path.size() >= 3 && isPathSeparator(path[2])) ? 3 : 2;
    return 0;
}

std::vector<std::wstring_view> splitSegments(std::wstring_view rest)
{
    std::vector<std::wstring_view> segments;
    std::size_t begin = 0;
    while (begin <= rest.size()) {
        std::size_t end = begin;
        while (end < rest.size() && !isPathSeparator(rest[end]))
            ++end;
        segments.push_back(rest.substr(begin, end - begin));
        begin = end + 1;
    }
    return segments;
}

} // namespace

bool isPathSeparator(wchar_t ch)
{
    return ch == L'/' || ch == L'\\';
}

std::wstring toNativeSeparators(std::wstring_view path)
{
    std::wstring out(path);
    for (wchar_t& ch : out) {
        if (ch == L'\\')
            ch = kPathSeparator;
    }
    return out;
}

bool isRelativePath(std::wstring_view path)
{
    if (path.empty())
        return true;
    return !isPathSeparator(path[0]) && !hasDrivePrefix(path);
}

std::wstring canonicalizePath(std::wstring_view path)
{
    const std::size_t rootLen = rootLength(path);
    std::wstring out = toNativeSeparators(path.substr(0, rootLen));
    const std::wstring_view rest = path.substr(rootLen);
    if (rest.empty())
        return out;

    std::vector<std::wstring_view> kept;
    const std::vector<std::wstring_view> segments = splitSegments(rest);
    const bool trailingSeparator = segments.back().empty();
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const std::wstring_view seg = segments[i];
        if (seg == L".")
            continue;
        if (seg == L"..") {
            if (!kept.empty())
                kept.pop_back();
            continue;
        }
        if (seg.empty() && i + 1 == segments.size())
            continue; // the trailing separator, re-added below
        kept.push_back(seg);
    }
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0)
            out.push_back(kPathSeparator);
        out.append(kept[i]);
    }
    if (trailingSeparator && !kept.empty())
        out.push_back(kPathSeparator);
    return out;
}

std::wstring findFileName(std::wstring_view path)
{
    const std::size_t last = path.find_last_of(L"/\\");
    return std::wstring(last == std::wstring_view::npos ? path : path.substr(last + 1));
}

std::wstring removeFileSpec(std::wstring_view path)
{
    std::wstring out = toNativeSeparators(path);
    const std::size_t rootLen = rootLength(out);
    if (out.size() <= rootLen)
        return out;
    const std::size_t last = out.find_last_of(kPathSeparator);
    if (last == std::wstring::npos || last < rootLen) {
        out.resize(rootLen);
        return out;
    }
    out.resize(last);
    return out;
}

} // namespace platform
