/*
 * Builds prefix conditions for index queries, with the typed text bound as a parameter.
 */
#include "Patient/IndexLike.h"

std::wstring IndexLikePrefix(const std::wstring& text)
{
    std::wstring pattern;
    for (wchar_t c : text) {
        // Typed "50%" becomes "50\%%": a literal percent sign, then the wildcard.
        if (c == L'%' || c == L'_' || c == L'\\')
            pattern += L'\\';
        pattern += c;
    }
    return pattern + L"%";
}

void AddIndexLike(IndexStatement& statement, const wchar_t* column, const std::wstring& text)
{
    statement.text += std::wstring(L" AND ") + column + L" LIKE ? ESCAPE '\\'";
    statement.parameters.emplace_back(IndexLikePrefix(text));
}
