/*
 * Stores study values under upper-cased names, with Set and Get folding the name alike, so "Age"
 * and "AGE" are one entry. Load passes each child element through Set, so it overwrites equal
 * names and keeps the other values already there.
 */
#include "Measurements/StudyInput.h"
#include "foundation/kvzXMLNode.h"

#include <cwchar>
#include <locale>

namespace {

std::wstring studyInputUpper(std::wstring name)
{
    const auto& facet = std::use_facet<std::ctype<wchar_t>>(std::locale());
    facet.toupper(name.data(), name.data() + name.size());
    return name;
}

} // namespace

void StudyInput::Set(const std::wstring& name, const CValue& value)
{
    m_values.insert_or_assign(studyInputUpper(name), value);
}

// Leaves out untouched when the name is unknown.
bool StudyInput::Get(const std::wstring& name, CValue& out) const
{
    const auto found = m_values.find(studyInputUpper(name));
    if (found == m_values.end())
        return false;
    out = found->second;
    return true;
}

void StudyInput::Load(const kvzXMLNode& input)
{
    if (!input.isValid())
        return;
    for (kvzXMLNode child = input.getFirstChild(); child.isValid(); child = child.getNextElement()) {
        const std::wstring name = child.getName();
        const std::wstring text = input.getChildByName(name.c_str(), false).getValue();
        wchar_t* end = nullptr;
        const double number = std::wcstod(text.c_str(), &end);
        const CValue::UnitType unit = CValue::UnitFromString(child.getAttribute(L"unit", L"").c_str());
        // Text without a leading number is stored as 0 with its unit; "12abc" gives 12.
        Set(name, CValue(end == text.c_str() ? 0.0 : number, unit));
    }
}
