/*
 * Judges a name by its text alone, without looking at the disk. The .partial ending is tried
 * first; otherwise whatever follows the last .tmp must have one of the two tails the XML savers
 * write.
 */
#include "platform/TemporaryFileName.h"

#include <algorithm>

namespace {

constexpr std::wstring_view kTmpInfix = L".tmp";
constexpr std::wstring_view kPartialSuffix = L".partial";

bool isAsciiDigit(wchar_t ch)
{
    return ch >= L'0' && ch <= L'9';
}

bool isAsciiAlnum(wchar_t ch)
{
    return isAsciiDigit(ch) || (ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z');
}

// "XXXXXX" as mkstemp fills it in.
bool isMkstempTail(std::wstring_view tail)
{
    return tail.size() == 6 && std::all_of(tail.begin(), tail.end(), isAsciiAlnum);
}

// "<pid>-<n>".
bool isProcessCounterTail(std::wstring_view tail)
{
    const auto dash = tail.find(L'-');
    // all_of answers true for an empty range, so "-3" and "12-" have to be refused here.
    if (dash == std::wstring_view::npos || dash == 0 || dash + 1 == tail.size())
        return false;
    const std::wstring_view pid = tail.substr(0, dash);
    const std::wstring_view counter = tail.substr(dash + 1);
    return std::all_of(pid.begin(), pid.end(), isAsciiDigit) && std::all_of(counter.begin(), counter.end(), isAsciiDigit);
}

} // namespace

namespace platform {

bool isTemporaryFileName(std::wstring_view name)
{
    if (name.size() > kPartialSuffix.size() && name.substr(name.size() - kPartialSuffix.size()) == kPartialSuffix)
        return true;
    // The last .tmp counts, so a target containing one still works: "a.tmp.tmp12-3" leaves the
    // tail "12-3".
    const auto infix = name.rfind(kTmpInfix);
    if (infix == std::wstring_view::npos || infix == 0)
        return false;
    const std::wstring_view tail = name.substr(infix + kTmpInfix.size());
    return isMkstempTail(tail) || isProcessCounterTail(tail);
}

} // namespace platform
