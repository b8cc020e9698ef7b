#include "Patient/CVariableEx.h"

#include "foundation/CEntity.h"
#include "platform/WideFormat.h"

#include <cwctype>

namespace {

// The leading digits of the text (after an optional sign); 0 without any.
long long leadingDayCount(const std::wstring& text)
{
    std::size_t at = 0;
    while (at < text.size() && std::iswspace(text[at]))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == L'-' || text[at] == L'+'))
        negative = text[at++] == L'-';
    long long days = 0;
    for (; at < text.size() && std::iswdigit(text[at]) && days < 1000000000LL; ++at)
        days = days * 10 + (text[at] - L'0');
    return negative ? -days : days;
}

} // namespace

CVariableEx::CVariableEx(const VarInfo& info, ESource source) : CVariable<std::wstring>(info, source) {}

CVariableEx::~CVariableEx() = default;

CVariableEx::ExType CVariableEx::ExTypeFromText(const std::wstring& text)
{
    if (text == L"DateTime")
        return EX_DATETIME;
    if (text == L"WeeksDays")
        return EX_WEEKSDAYS;
    return EX_TEXT;
}

void CVariableEx::SetLookup(const CEntity* record, const std::wstring& lookup, ExType type)
{
    m_record = record;
    m_lookup = lookup;
    m_exType = type;
}

std::wstring CVariableEx::GetLookupValue() const
{
    if (!m_record)
        return {};
    switch (m_exType) {
    case EX_DATETIME:
        return m_record->GetValueDateTime(m_lookup.c_str()).FormatLocale();
    case EX_WEEKSDAYS: {
        const long long days = leadingDayCount(m_record->GetValueString(m_lookup.c_str(), L""));
        if (days <= 0)
            return {};
        return platform::wformat(L"%02dw%dd", static_cast<int>(days / 7), static_cast<int>(days % 7));
    }
    default:
        return m_record->GetValueString(m_lookup.c_str(), L"");
    }
}

void CVariableEx::Refresh(VariableChangeSet& changed)
{
    const std::wstring value = m_record && m_record->IsValid() ? GetLookupValue() : std::wstring();
    SetValue(value, changed);
}
