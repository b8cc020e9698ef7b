#pragma once

#include "Patient/IndexDatabase.h"

#include <string>

// A typed text as a LIKE pattern that matches the text itself at the start:
// its own wildcards are escaped (with "ESCAPE '\'").
std::wstring IndexLikePrefix(const std::wstring& text);
// Adds " AND column LIKE ? ESCAPE '\'" with the text's prefix pattern as
// its parameter; the column is one of the table's own names, never typed.
void AddIndexLike(IndexStatement& statement, const wchar_t* column, const std::wstring& text);
