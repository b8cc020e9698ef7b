#include "widgets/CQrmEditDateBehavior.h"

#include "commonui/LocalizedText.h"
#include "platform/OleException.h"
#include "platform/SystemSounds.h"
#include "platform/UserLocale.h"
#include "platform/WideFormat.h"
#include "platform/gui/InputMessages.h"
#include "platform/gui/MessageBox.h"

#include <algorithm>
#include <cwctype>

namespace {

constexpr int kQrmDateLength = 10;
constexpr unsigned kQrmWarningBeep = 0x30;

// The leading number as _wtoi reads it: blanks, a sign, then digits; 0
// without digits. Long runs of digits stop before they overflow.
int qrmLeadingNumber(const std::wstring& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::iswspace(static_cast<wint_t>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+'))
        negative = text[i++] == L'-';
    long value = 0;
    for (int digits = 0; i < text.size() && text[i] >= L'0' && text[i] <= L'9' && digits < 9; ++i, ++digits)
        value = value * 10 + (text[i] - L'0');
    return static_cast<int>(negative ? -value : value);
}

wchar_t qrmTens(int value)
{
    return platform::wformat(L"%02d", value)[0];
}

wchar_t qrmUnits(int value)
{
    return platform::wformat(L"%02d", value)[1];
}

int qrmClamp(int value, int low, int high)
{
    if (value < low)
        value = low;
    if (value > high)
        value = high;
    return value;
}

bool qrmRealDate(int year, int month, int day)
{
    COleDateTime date;
    return date.SetDateTime(year, month, day, 0, 0, 0) == 0;
}

// The bound's date as a CTime at local midnight.
CTime qrmBoundTime(const COleDateTime& bound)
{
    if (bound.GetStatus() != COleDateTime::valid)
        throw COleException(E_FAIL);
    return CTime(bound.GetYear(), bound.GetMonth(), bound.GetDay(), 0, 0, 0);
}

} // namespace

CQrmEdit::DateBehavior::DateBehavior(CQrmEdit* edit)
    : Behavior(edit), m_minDate(1900, 1, 1, 0, 0, 0), m_maxDate(9000, 12, 31, 23, 59, 59)
{
    const std::wstring separator = UserLocale::GetDateSeparator();
    if (!separator.empty())
        m_separator = separator[0];
    if (UserLocale::IsDayBeforeMonth())
        m_flags |= DayBeforeMonth;
}

std::wstring CQrmEdit::DateBehavior::text() const
{
    return m_edit->GetWindowText();
}

int CQrmEdit::DateBehavior::firstField() const
{
    const std::wstring t = text();
    return t.size() < 2 ? 0 : qrmLeadingNumber(t.substr(0, 2));
}

int CQrmEdit::DateBehavior::secondField() const
{
    const std::wstring t = text();
    const std::size_t separator = t.find(m_separator);
    if (separator == std::wstring::npos || separator == 0)
        return 0;
    return qrmLeadingNumber(t.substr(separator + 1, 2));
}

int CQrmEdit::DateBehavior::GetYear() const
{
    const std::wstring t = text();
    const std::size_t separator = t.rfind(m_separator);
    if (separator == std::wstring::npos || separator == 0)
        return 0;
    return qrmLeadingNumber(t.substr(separator + 1));
}

int CQrmEdit::DateBehavior::GetMonth() const
{
    return IsDayShownBeforeMonth() ? secondField() : firstField();
}

int CQrmEdit::DateBehavior::GetDay() const
{
    return IsDayShownBeforeMonth() ? firstField() : secondField();
}

CString CQrmEdit::DateBehavior::GetDate() const
{
    return CString(platform::wformat(L"%02d/%02d/%02d", firstField(), secondField(), GetYear()));
}

COleDateTime CQrmEdit::DateBehavior::GetOleDate() const
{
    COleDateTime date;
    date.SetDateTime(GetYear(), GetMonth(), GetDay(), 0, 0, 0);
    return date;
}

CTime CQrmEdit::DateBehavior::GetTimeDate() const
{
    return CTime(GetYear(), GetMonth(), GetDay(), 0, 0, 0);
}

std::wstring CQrmEdit::DateBehavior::formatDate(int year, int month, int day) const
{
    const bool dayFirst = IsDayShownBeforeMonth();
    return platform::wformat(L"%02d%c%02d%c%4d", dayFirst ? day : month, m_separator, dayFirst ? month : day, m_separator, year);
}

void CQrmEdit::DateBehavior::SetDate(int year, int month, int day)
{
    m_edit->SetWindowText(qrmRealDate(year, month, day) ? formatDate(year, month, day) : std::wstring());
}

void CQrmEdit::DateBehavior::SetDate(const COleDateTime& date)
{
    SetDate(date.GetYear(), date.GetMonth(), date.GetDay());
}

void CQrmEdit::DateBehavior::SetDate(const CTime& date)
{
    SetDate(date.GetYear(), date.GetMonth(), date.GetDay());
}

void CQrmEdit::DateBehavior::SetDate(const wchar_t* text)
{
    COleDateTime date;
    if (!text || !date.ParseDate(text))
        SetDate(-1, -1, -1);
    else
        SetDate(date);
}

void CQrmEdit::DateBehavior::SetDateToToday()
{
    SetDate(COleDateTime::GetCurrentTime());
}

void CQrmEdit::DateBehavior::replaceRange(int start, int end, const std::wstring& replacement)
{
    m_edit->SetSelection(start, end);
    m_edit->SendMessage(EM_REPLACESEL, 1, reinterpret_cast<LPARAM>(replacement.c_str()));
}

void CQrmEdit::DateBehavior::overwriteAt(int position, wchar_t character)
{
    replaceRange(position, position + 1, std::wstring(1, character));
}

void CQrmEdit::DateBehavior::SetYear(int year)
{
    int start = 0;
    int end = 0;
    m_edit->GetSelection(start, end);
    if (GetYear() > 0)
        m_edit->SetSelection(GetYearStartPosition(), kQrmDateLength);
    m_edit->SendMessage(EM_REPLACESEL, 1, reinterpret_cast<LPARAM>(platform::wformat(L"%4d", year).c_str()));
    AdjustMaxMonthAndDay();
    m_edit->SetSelection(start, end);
}

void CQrmEdit::DateBehavior::SetMonth(int month)
{
    int start = 0;
    int end = 0;
    m_edit->GetSelection(start, end);
    if (GetMonth() > 0)
        m_edit->SetSelection(GetMonthStartPosition(), GetMonthStartPosition() + 3);
    m_edit->SendMessage(EM_REPLACESEL, 1, reinterpret_cast<LPARAM>(platform::wformat(L"%02d%c", month, m_separator).c_str()));
    AdjustMaxDay();
    m_edit->SetSelection(start, end);
}

void CQrmEdit::DateBehavior::SetDay(int day)
{
    int start = 0;
    int end = 0;
    m_edit->GetSelection(start, end);
    if (GetDay() > 0)
        m_edit->SetSelection(GetDayStartPosition(), GetDayStartPosition() + 3);
    m_edit->SendMessage(EM_REPLACESEL, 1, reinterpret_cast<LPARAM>(platform::wformat(L"%02d%c", day, m_separator).c_str()));
    m_edit->SetSelection(start, end);
}

bool CQrmEdit::DateBehavior::AdjustMaxDay()
{
    if (GetDay() != 0 && !IsValidDay(GetDay())) {
        SetDay(GetMaxDay());
        return true;
    }
    return false;
}

bool CQrmEdit::DateBehavior::AdjustMaxMonthAndDay()
{
    if (GetMonth() != 0 && !IsValidMonth(GetMonth())) {
        SetMonth(GetMinMonth());
        return true;
    }
    return AdjustMaxDay();
}

void CQrmEdit::DateBehavior::GetRange(COleDateTime* min, COleDateTime* max) const
{
    if (min)
        *min = m_minDate;
    if (max)
        *max = m_maxDate;
}

void CQrmEdit::DateBehavior::GetRange(CTime* min, CTime* max) const
{
    if (min)
        *min = qrmBoundTime(m_minDate);
    if (max)
        *max = qrmBoundTime(m_maxDate);
}

void CQrmEdit::DateBehavior::SetRange(const COleDateTime& min, const COleDateTime& max)
{
    m_minDate = min;
    m_maxDate = max;
    m_edit->Redraw();
}

void CQrmEdit::DateBehavior::SetRange(const CTime& min, const CTime& max)
{
    m_minDate = COleDateTime(min.GetYear(), min.GetMonth(), min.GetDay(), 0, 0, 0);
    m_maxDate = COleDateTime(max.GetYear(), max.GetMonth(), max.GetDay(), 0, 0, 0);
    m_edit->Redraw();
}

void CQrmEdit::DateBehavior::SetSeparator(wchar_t separator)
{
    if (separator == m_separator)
        return;
    m_separator = separator;
    m_edit->Redraw();
}

void CQrmEdit::DateBehavior::ShowDayBeforeMonth(bool dayFirst)
{
    ModifyFlags(dayFirst ? UINT{DayBeforeMonth} : 0u, dayFirst ? 0u : UINT{DayBeforeMonth});
}

void CQrmEdit::DateBehavior::ModifyFlags(UINT add, UINT remove)
{
    const UINT flags = add | (m_flags & ~remove);
    if (flags == m_flags)
        return;
    m_flags = flags;
    m_edit->Redraw();
}

bool CQrmEdit::DateBehavior::IsValid(const COleDateTime& date) const
{
    if (date.GetStatus() != COleDateTime::valid || m_minDate.GetStatus() != COleDateTime::valid ||
        m_maxDate.GetStatus() != COleDateTime::valid)
        return false;
    constexpr double halfSecond = 0.5 / 86400.0;
    return date.GetDays() >= m_minDate.GetDays() - halfSecond && date.GetDays() <= m_maxDate.GetDays() + halfSecond;
}

bool CQrmEdit::DateBehavior::IsValid() const
{
    const int year = GetYear();
    const int month = GetMonth();
    const int day = GetDay();
    if (year == 0 || month == 0 || day == 0)
        return false;
    COleDateTime date;
    return date.SetDateTime(year, month, day, 0, 0, 0) == 0 && IsValid(date);
}

bool CQrmEdit::DateBehavior::IsValidYear(int year) const
{
    return m_minDate.GetYear() <= year && year <= m_maxDate.GetYear();
}

bool CQrmEdit::DateBehavior::IsValidMonth(int month) const
{
    COleDateTime first;
    return first.SetDateTime(GetValidYear(), month, 1, 0, 0, 0) == 0 && IsValid(first);
}

bool CQrmEdit::DateBehavior::IsValidDay(int day) const
{
    COleDateTime date;
    return date.SetDateTime(GetValidYear(), GetValidMonth(), day, 0, 0, 0) == 0 && IsValid(date);
}

int CQrmEdit::DateBehavior::GetValidYear() const
{
    return qrmClamp(GetYear(), m_minDate.GetYear(), m_maxDate.GetYear());
}

int CQrmEdit::DateBehavior::GetMinMonth() const
{
    return GetValidYear() == m_minDate.GetYear() ? m_minDate.GetMonth() : 1;
}

int CQrmEdit::DateBehavior::GetMaxMonth() const
{
    return GetValidYear() == m_maxDate.GetYear() ? m_maxDate.GetMonth() : 12;
}

int CQrmEdit::DateBehavior::GetValidMonth() const
{
    return qrmClamp(GetMonth(), GetMinMonth(), GetMaxMonth());
}

int CQrmEdit::DateBehavior::GetMinDay() const
{
    return GetValidYear() == m_minDate.GetYear() && GetValidMonth() == m_minDate.GetMonth() ? m_minDate.GetDay() : 1;
}

int CQrmEdit::DateBehavior::GetMaxDay() const
{
    if (GetValidYear() == m_maxDate.GetYear() && GetValidMonth() == m_maxDate.GetMonth())
        return m_maxDate.GetDay();
    return GetMaxDayOfMonth(GetValidMonth(), GetValidYear());
}

int CQrmEdit::DateBehavior::GetValidDay() const
{
    return qrmClamp(GetDay(), GetMinDay(), GetMaxDay());
}

int CQrmEdit::DateBehavior::GetDayStartPosition() const
{
    return IsDayShownBeforeMonth() ? 0 : 3;
}

int CQrmEdit::DateBehavior::GetMonthStartPosition() const
{
    return IsDayShownBeforeMonth() ? 3 : 0;
}

int CQrmEdit::DateBehavior::GetYearStartPosition() const
{
    return 6;
}

wchar_t CQrmEdit::DateBehavior::fieldLead(int start) const
{
    const std::wstring t = text();
    return static_cast<int>(t.size()) > start ? t[static_cast<std::size_t>(start)] : 0;
}

wchar_t CQrmEdit::DateBehavior::GetMaxDayDigit(int index) const
{
    const int year = GetValidYear();
    const int month = GetValidMonth();
    const int maxDay = m_maxDate.GetDay();
    const bool lastMonth = year == m_maxDate.GetYear() && month == m_maxDate.GetMonth();
    if (index == 0)
        return qrmTens(lastMonth ? maxDay : GetMaxDayOfMonth(month, year));
    const wchar_t lead = fieldLead(GetDayStartPosition());
    if (lastMonth && lead == qrmTens(maxDay))
        return qrmUnits(maxDay);
    if (lead == L'0' || lead == L'1')
        return L'9';
    if (lead == L'2')
        return month == 2 && IsValidYear(GetYear()) ? qrmUnits(GetMaxDayOfMonth(2, year)) : L'9';
    if (month == 2 && !IsValidYear(GetYear()))
        return L'9';
    return qrmUnits(GetMaxDayOfMonth(month, year));
}

wchar_t CQrmEdit::DateBehavior::GetMinDayDigit(int index) const
{
    const bool firstMonth = GetValidYear() == m_minDate.GetYear() && GetValidMonth() == m_minDate.GetMonth();
    const int minDay = m_minDate.GetDay();
    if (index == 0)
        return firstMonth ? qrmTens(minDay) : L'0';
    const wchar_t lead = fieldLead(GetDayStartPosition());
    if (lead == 0)
        return L'1';
    if (firstMonth && lead == qrmTens(minDay))
        return qrmUnits(minDay);
    return lead == L'0' ? L'1' : L'0';
}

wchar_t CQrmEdit::DateBehavior::GetMaxMonthDigit(int index) const
{
    const int year = GetValidYear();
    const int maxMonth = m_maxDate.GetMonth();
    if (index == 0)
        return year == m_maxDate.GetYear() ? qrmTens(maxMonth) : L'1';
    const wchar_t lead = fieldLead(GetMonthStartPosition());
    if (m_maxDate.GetYear() == year && IsValidYear(GetYear()))
        return lead == qrmTens(maxMonth) ? qrmUnits(maxMonth) : L'9';
    return lead == L'1' ? L'2' : L'9';
}

wchar_t CQrmEdit::DateBehavior::GetMinMonthDigit(int index) const
{
    const int year = GetValidYear();
    const int minMonth = m_minDate.GetMonth();
    if (index == 0)
        return year == m_minDate.GetYear() ? qrmTens(minMonth) : L'0';
    const wchar_t lead = fieldLead(GetMonthStartPosition());
    if (lead == 0)
        return L'1';
    if (m_minDate.GetYear() == year && IsValidYear(GetYear()))
        return lead == qrmTens(minMonth) ? qrmUnits(minMonth) : L'0';
    return lead == L'1' ? L'0' : L'1';
}

wchar_t CQrmEdit::DateBehavior::GetMaxYearDigit(int index) const
{
    const std::wstring entered = platform::wformat(L"%d", GetYear());
    const std::wstring maxYear = platform::wformat(L"%d", m_maxDate.GetYear());
    const auto i = static_cast<std::size_t>(index);
    if (i >= maxYear.size())
        return L'9';
    if (i == 0 || entered.compare(0, i, maxYear, 0, i) == 0)
        return maxYear[i];
    return L'9';
}

wchar_t CQrmEdit::DateBehavior::GetMinYearDigit(int index, bool refill) const
{
    const std::wstring reference =
        platform::wformat(L"%d", refill && !IsValidYear(GetYear()) ? GetValidYear() : GetYear());
    const std::wstring minYear = platform::wformat(L"%d", m_minDate.GetYear());
    const auto i = static_cast<std::size_t>(index);
    if (i >= minYear.size())
        return L'0';
    if (i == 0 || reference.compare(0, i, minYear, 0, i) == 0)
        return minYear[i];
    return L'0';
}

bool CQrmEdit::DateBehavior::IsValidDayDigit(wchar_t c, int index) const
{
    return GetMinDayDigit(index) <= c && c <= GetMaxDayDigit(index);
}

bool CQrmEdit::DateBehavior::IsValidMonthDigit(wchar_t c, int index) const
{
    return GetMinMonthDigit(index) <= c && c <= GetMaxMonthDigit(index);
}

bool CQrmEdit::DateBehavior::IsValidYearDigit(wchar_t c, int index) const
{
    return GetMinYearDigit(index) <= c && c <= GetMaxYearDigit(index);
}

bool CQrmEdit::DateBehavior::CheckIfValid(bool showErrorIfNotValid)
{
    if (!m_edit->IsWindowEnabled())
        return true;
    if (IsValid())
        return true;
    if (showErrorIfNotValid) {
        ShowErrorMessage();
        m_edit->SetFocus();
    }
    return false;
}

CString CQrmEdit::DateBehavior::GetTemplate() const
{
    return CString(platform::wformat(IsDayShownBeforeMonth() ? L"dd%cmm%cyyyy" : L"mm%cdd%cyyyy", m_separator, m_separator));
}

bool CQrmEdit::DateBehavior::IsFormatVisible() const
{
    return CString(text()) == GetTemplate();
}

CString CQrmEdit::DateBehavior::GetString(int value, bool twoDigits)
{
    return CString(platform::wformat(twoDigits ? L"%02d" : L"%d", value));
}

bool CQrmEdit::DateBehavior::IsLeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int CQrmEdit::DateBehavior::GetMaxDayOfMonth(int month, int year)
{
    switch (month) {
    case 2: return IsLeapYear(year) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11: return 30;
    default: return 31;
    }
}

void CQrmEdit::DateBehavior::ShowErrorMessage()
{
    const auto shown = [](const COleDateTime& date) {
        return platform::wformat(L"%02d/%02d/%04d", date.GetMonth(), date.GetDay(), date.GetYear());
    };
    const std::wstring earliest = shown(m_minDate);
    const std::wstring latest = shown(m_maxDate);
    const CString message = GetStr("widgets.qrmedit.daterangeprompt", earliest.c_str(), latest.c_str());
    platform::gui::MessageBox(m_edit->GetSafeHwnd(), message.str(), L"", MB_OK | MB_ICONWARNING);
}

CString CQrmEdit::DateBehavior::_GetValidText() const
{
    const std::wstring current = text();
    if (current.empty() || IsValid())
        return CString(current);
    // A text without any date in it is repaired to today's date. Today is
    // only the repair's starting point: the field itself is never given a
    // date nobody entered.
    int year = GetValidYear();
    int month = GetValidMonth();
    int day = GetValidDay();
    if (GetYear() == 0 && GetMonth() == 0 && GetDay() == 0) {
        const COleDateTime today = COleDateTime::GetCurrentTime();
        const int minYear = m_minDate.GetYear();
        const int maxYear = m_maxDate.GetYear();
        year = qrmClamp(today.GetYear(), minYear, maxYear);
        month = qrmClamp(today.GetMonth(), year == minYear ? m_minDate.GetMonth() : 1,
                         year == maxYear ? m_maxDate.GetMonth() : 12);
        const int lastDay = year == maxYear && month == m_maxDate.GetMonth() ? m_maxDate.GetDay()
                                                                             : GetMaxDayOfMonth(month, year);
        day = qrmClamp(today.GetDay(), year == minYear && month == m_minDate.GetMonth() ? m_minDate.GetDay() : 1,
                       lastDay);
    }
    COleDateTime date;
    if (date.SetDateTime(year, month, day, 0, 0, 0) != 0 || !IsValid(date)) {
        month = GetMinMonth();
        if (date.SetDateTime(year, month, day, 0, 0, 0) != 0 || !IsValid(date))
            day = GetMaxDay();
    }
    return CString(formatDate(year, month, day));
}

void CQrmEdit::DateBehavior::typeDigit(wchar_t c, int position, int length)
{
    const int dayStart = GetDayStartPosition();
    const int yearStart = GetYearStartPosition();
    const bool inYear = position >= yearStart;
    const int fieldStart = inYear ? yearStart : (position < 2 ? 0 : 3);
    const int index = position - fieldStart;
    const bool inDay = !inYear && fieldStart == dayStart;
    const bool accepted = inYear   ? IsValidYearDigit(c, index)
                          : inDay  ? IsValidDayDigit(c, index)
                                   : IsValidMonthDigit(c, index);
    if (!accepted || !m_edit->ShouldEnter(c))
        return;
    if (position >= length) {
        m_edit->DefaultProcessing();
    } else {
        const std::wstring before = text();
        overwriteAt(position, c);
        const int next = position + 1;
        if (inDay && index == 0 && next < length && !IsValidDay(GetDay())) {
            overwriteAt(next, GetMinDayDigit(1));
            m_edit->SetSelection(next, next + 1);
        } else if (!inYear && !inDay && index == 0) {
            if (next < length && !IsValidMonth(GetMonth())) {
                overwriteAt(next, GetMinMonthDigit(1));
                m_edit->SetSelection(next, next + 1);
            }
            AdjustMaxDay();
        } else if (!inYear && !inDay && index == 1) {
            if (GetDay() > 0 && AdjustMaxDay())
                m_edit->SetSelection(dayStart, dayStart + 2);
        } else if (inYear && next < length && index < 3 &&
                   !IsValidYearDigit(before[static_cast<std::size_t>(next)], index + 1)) {
            std::wstring rest;
            for (int i = index + 1; i <= 3; ++i)
                rest += GetMinYearDigit(i, true);
            replaceRange(next, kQrmDateLength, rest);
            m_edit->SetSelection(next, kQrmDateLength);
        }
    }
    if (inYear && IsValidYear(GetYear())) {
        AdjustMaxDay();
        AdjustMaxMonthAndDay();
    }
}

void CQrmEdit::DateBehavior::typeAtSeparator(wchar_t c, int position, int length)
{
    const bool digit = c >= L'0' && c <= L'9';
    bool accepted = c == m_separator;
    if (!accepted && digit) {
        if (position == 5)
            accepted = IsValidYearDigit(c, 0);
        else if (IsDayShownBeforeMonth())
            accepted = IsValidMonthDigit(c, 0);
        else
            accepted = IsValidDayDigit(c, 0);
    }
    if (!accepted || !m_edit->ShouldEnter(c))
        return;
    if (position < length) {
        overwriteAt(position, m_separator);
    } else {
        m_edit->SetSelection(length, length);
        m_edit->SendMessage(EM_REPLACESEL, 1, reinterpret_cast<LPARAM>(std::wstring(1, m_separator).c_str()));
    }
    // The digit arrives again, now after the separator: the same key goes
    // once more to this edit (and to no other window).
    if (digit) {
        m_edit->SendMessage(WM_KEYDOWN, c, 1);
        m_edit->SendMessage(WM_CHAR, c, 1);
    }
}

void CQrmEdit::DateBehavior::_OnChar(UINT character, UINT, UINT)
{
    const auto c = static_cast<wchar_t>(character);
    int position = 0;
    int end = 0;
    m_edit->GetSelection(position, end);
    const int length = static_cast<int>(text().size());
    const bool printable = character >= 0x20 && character != 0x7F;
    if (printable) {
        if (position > 9)
            return;
        if (position == 2 || position == 5)
            typeAtSeparator(c, position, length);
        else
            typeDigit(c, position, length);
        return;
    }
    if (character == VK_BACK && position < length) {
        m_edit->SendMessage(WM_KEYDOWN, VK_LEFT, 1);
        return;
    }
    if (m_edit->ShouldEnter(c))
        m_edit->DefaultProcessing();
}

void CQrmEdit::DateBehavior::_OnKeyDown(UINT key, UINT, UINT)
{
    int start = 0;
    int end = 0;
    m_edit->GetSelection(start, end);
    if (key == VK_UP || key == VK_DOWN) {
        const bool up = key == VK_UP;
        const int monthStart = GetMonthStartPosition();
        const int dayStart = GetDayStartPosition();
        if (start >= 6 && start <= 10) {
            const int year = GetYear();
            if (up ? (m_minDate.GetYear() <= year && year < m_maxDate.GetYear()) : year > m_minDate.GetYear())
                SetYear(year + (up ? 1 : -1));
        } else if (start >= monthStart && start <= monthStart + 2) {
            const int month = GetMonth();
            if (up ? (GetMinMonth() <= month && month < GetMaxMonth()) : month > GetMinMonth())
                SetMonth(month + (up ? 1 : -1));
        } else if (start >= dayStart && start <= dayStart + 2) {
            const int day = GetDay();
            if (up ? (GetMinDay() <= day && day < GetMaxDay()) : day > GetMinDay())
                SetDay(day + (up ? 1 : -1));
        }
        return;
    }
    if (key == VK_DELETE) {
        const int length = static_cast<int>(text().size());
        if (end == length || (start == end && end == length - 1))
            m_edit->DefaultProcessing();
        return;
    }
    m_edit->DefaultProcessing();
}

LRESULT CQrmEdit::DateBehavior::_OnPaste(WPARAM, LPARAM)
{
    int start = 0;
    int end = 0;
    m_edit->GetSelection(start, end);
    const std::wstring before = text();
    _Default();
    if (!IsValid()) {
        platform::MessageBeep(kQrmWarningBeep);
        m_edit->SetWindowText(before);
        m_edit->SetSelection(start, end);
    }
    return 0;
}
