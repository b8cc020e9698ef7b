#include "sysutil/UTextForm.h"

#include <algorithm>
#include <climits>
#include <cwchar>

namespace UTextForm {

int toInt(const wchar_t* text)
{
    if (text == nullptr)
        return 0;
    const long long value = std::wcstoll(text, nullptr, 10);
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

int toInt(const std::wstring& text)
{
    return toInt(text.c_str());
}

std::vector<int> readMembers(const std::wstring& text, const wchar_t* tag, std::size_t count)
{
    std::vector<int> members;
    const std::size_t tagAt = text.find(tag);
    if (tagAt == std::wstring::npos || count == 0)
        return members;
    std::size_t searchFrom = tagAt + std::wcslen(tag);
    members.push_back(toInt(text.c_str() + searchFrom));
    while (members.size() < count) {
        const std::size_t comma = text.find(L',', searchFrom);
        if (comma == std::wstring::npos) {
            members.push_back(toInt(text));
            searchFrom = 0;
            continue;
        }
        members.push_back(toInt(text.c_str() + comma + 1));
        searchFrom = comma + 1;
    }
    return members;
}

}  // namespace UTextForm
