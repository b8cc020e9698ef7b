#include "commonui/StringParse.h"

#include <algorithm>

namespace StringParse {

void GetAllWords(const CString& text, CStringArray& words, wchar_t separator)
{
    words.RemoveAll();
    CString word;
    for (wchar_t c : text.str()) {
        if (c == separator) {
            words.Add(word);
            word.Empty();
        } else {
            word += c;
        }
    }
    if (!text.IsEmpty())
        words.Add(word);
}

CString GetFirstWord(const CString& text, wchar_t separator)
{
    const int pos = text.Find(separator);
    return pos < 0 ? text : text.Left(pos);
}

CString GetWordByPos(const CString& text, int position, wchar_t separator)
{
    CStringArray words;
    GetAllWords(text, words, separator);
    if (position < 0 || position >= words.GetSize())
        return CString();
    return words[position];
}

long GetWordCount(const CString& text, wchar_t separator)
{
    return static_cast<long>(std::count(text.str().begin(), text.str().end(), separator)) + 1;
}

} // namespace StringParse
