/*
 * Cuts a measurement tag apart at its dots and, when that gives more pieces than there are fields,
 * joins the surplus at the front back into the name.
 */
#include "Reporting/MmtTag.h"

#include <array>
#include <string>
#include <vector>

namespace {

constexpr std::wstring_view kTagStart = L"_MMT[";
constexpr std::size_t kFieldsAfterName = 6;

std::vector<std::wstring> splitKeepingEmpty(const std::wstring& text)
{
    std::vector<std::wstring> pieces;
    std::size_t start = 0;
    for (std::size_t dot = text.find(L'.'); dot != std::wstring::npos; dot = text.find(L'.', start)) {
        pieces.push_back(text.substr(start, dot - start));
        start = dot + 1;
    }
    // What follows the last dot is a piece even when empty, so n dots give n + 1 pieces.
    pieces.push_back(text.substr(start));
    return pieces;
}

} // namespace

bool ParseMmtTag(const CString& text, MmtTag& tag)
{
    const std::wstring& whole = text.str();
    if (whole.compare(0, kTagStart.size(), kTagStart) != 0)
        return false;
    tag.tag = text;
    // Leaves out the last character, where the bracket closes. For a text of the start alone the
    // unsigned subtraction would wrap, so the length is 0.
    const std::size_t innerLength = whole.size() > kTagStart.size() ? whole.size() - kTagStart.size() - 1 : 0;
    std::vector<std::wstring> pieces = splitKeepingEmpty(whole.substr(kTagStart.size(), innerLength));
    // "_MMT[a.b.c.d..2.1.0]" gives eight pieces, so two go to the name: name "a.b", tool "c", item
    // "d", unit empty, precision "2", fetus "1", showGA "0".
    if (pieces.size() > kFieldsAfterName + 1) {
        // Every dot before the last six belongs to the name.
        const std::size_t nameParts = pieces.size() - kFieldsAfterName;
        std::wstring name = pieces[0];
        for (std::size_t i = 1; i < nameParts; ++i)
            name += L"." + pieces[i];
        pieces.erase(pieces.begin(), pieces.begin() + static_cast<std::ptrdiff_t>(nameParts));
        pieces.insert(pieces.begin(), name);
    }
    const std::array<CString*, kFieldsAfterName + 1> fields{&tag.name,      &tag.tool,  &tag.item,  &tag.unit,
                                                            &tag.precision, &tag.fetus, &tag.showGA};
    for (std::size_t i = 0; i < pieces.size() && i < fields.size(); ++i)
        *fields[i] = CString(pieces[i]);
    return true;
}
