#include "commonui/utilsOrvena.h"

#include "foundation/CValue.h"
#include "platform/gui/CDC.h"

#include <cwctype>

namespace {

struct Word {
    std::wstring text;
    // What stood between this word and the one before: ' ', '\n' or none.
    wchar_t separator = 0;
    bool split = false;
};

bool breaksAnywhere(wchar_t ch)
{
    return ch >= 0x2000 && ch <= 0xD7FF;
}

std::vector<Word> splitWords(const std::wstring& text)
{
    std::vector<Word> words(1);
    words.back().text = text.substr(0, 1);
    for (std::size_t i = 1; i < text.size(); ++i) {
        const wchar_t ch = text[i];
        if (ch == L' ' || ch == L'\n') {
            words.push_back(Word{{}, ch});
        } else if (breaksAnywhere(ch)) {
            words.push_back(Word{std::wstring(1, ch), 0});
        } else {
            words.back().text += ch;
        }
    }
    return words;
}

int measured(CDC* dc, const std::wstring& text)
{
    return dc->GetTextExtent(text).cx;
}

// A number glued to its unit ("120mm") may break between the two.
void splitUnits(CDC* dc, std::vector<Word>& words, int width)
{
    for (std::size_t i = 0; i < words.size(); ++i) {
        Word& word = words[i];
        if (word.split || measured(dc, word.text) < width)
            continue;
        std::size_t digits = 0;
        while (digits < word.text.size() && std::iswdigit(word.text[digits]))
            ++digits;
        const std::wstring rest = word.text.substr(digits);
        if (CValue::UnitFromString(rest.c_str()) == CValue::UNIT_UNKNOWN)
            continue;
        word.text.resize(digits);
        words.insert(words.begin() + static_cast<std::ptrdiff_t>(i) + 1, Word{rest, L' ', true});
    }
}

} // namespace

std::vector<CString> utilsOrvena::WrapStr(CDC* dc, CString text, int width)
{
    std::vector<CString> lines;
    if (text.IsEmpty() || !dc)
        return lines;
    text.Trim();
    const std::wstring& all = text.str();
    if (all.find(L'\n') == std::wstring::npos && measured(dc, all) < width) {
        lines.push_back(text);
        return lines;
    }
    std::vector<Word> words = splitWords(all);
    splitUnits(dc, words, width);
    std::wstring line = words.front().text;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const Word& word = words[i];
        if (word.separator == L'\n') {
            lines.emplace_back(line);
            line = word.text;
            continue;
        }
        std::wstring candidate = line;
        if (word.separator)
            candidate += word.separator;
        candidate += word.text;
        if (measured(dc, candidate) < width) {
            line = std::move(candidate);
        } else {
            lines.emplace_back(line);
            line = word.text;
        }
    }
    lines.emplace_back(line);
    return lines;
}
