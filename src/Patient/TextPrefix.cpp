/*
 * Compares two texts from their start, character by character in lower case; an empty prefix
 * matches every text.
 */
#include "Patient/TextPrefix.h"

#include <cwctype>

bool TextBeginsWithIgnoringCase(const std::wstring& text, const std::wstring& prefix)
{
    if (prefix.size() > text.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::towlower(text[i]) != std::towlower(prefix[i]))
            return false;
    return true;
}
