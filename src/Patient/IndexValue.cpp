/*
 * Gives the contents of a cell in the form the caller asks for. The number and date accessors
 * answer 0 or an invalid date for another kind instead of throwing, while text() converts whatever
 * the cell holds.
 */
#include "Patient/IndexValue.h"

#include "platform/WideFormat.h"

int32_t IndexValue::integer() const
{
    const int32_t* value = std::get_if<int32_t>(&m_value);
    return value ? *value : 0;
}

std::wstring IndexValue::text() const
{
    switch (kind()) {
    case Kind::Integer:
        return std::to_wstring(std::get<int32_t>(m_value));
    case Kind::Text:
        return std::get<std::wstring>(m_value);
    case Kind::Date: {
        const COleDateTime& date = std::get<COleDateTime>(m_value);
        std::wstring text = date.FormatDate();
        // Midnight counts as having no time of day: 00:00:00 adds nothing, 08:05:00 adds a space
        // and 08:05:00.
        if (date.GetStatus() == COleDateTime::valid && (date.GetHour() || date.GetMinute() || date.GetSecond()))
            text += platform::wformat(L" %02d:%02d:%02d", date.GetHour(), date.GetMinute(), date.GetSecond());
        return text;
    }
    case Kind::Empty:
        break;
    }
    return {};
}

COleDateTime IndexValue::date() const
{
    if (const COleDateTime* value = std::get_if<COleDateTime>(&m_value))
        return *value;
    COleDateTime none;
    none.SetStatus(COleDateTime::invalid);
    return none;
}
