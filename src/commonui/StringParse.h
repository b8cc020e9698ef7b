#pragma once

#include "platform/CString.h"
#include "platform/CStringArray.h"

// Splitting a text at a one-character separator; empty words between
// adjacent separators count.
namespace StringParse {

// Empties the array first; an empty text gives no words.
void GetAllWords(const CString& text, CStringArray& words, wchar_t separator);
// The whole text when it holds no separator.
CString GetFirstWord(const CString& text, wchar_t separator);
// Empty for a position outside the words.
CString GetWordByPos(const CString& text, int position, wchar_t separator);
// Separators + 1, so 1 for the empty text.
long GetWordCount(const CString& text, wchar_t separator);

} // namespace StringParse
