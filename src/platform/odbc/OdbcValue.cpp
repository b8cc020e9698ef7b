#include "platform/odbc/OdbcValue.h"

#include <cstdio>
#include <cwchar>

namespace platform {

int64_t OdbcValue::integer() const
{
    switch (kind()) {
    case Kind::Integer:
        return std::get<int64_t>(m_value);
    case Kind::Real:
        return static_cast<int64_t>(std::get<double>(m_value));
    case Kind::Text: {
        const std::wstring& text = std::get<std::wstring>(m_value);
        wchar_t* end = nullptr;
        const long long number = std::wcstoll(text.c_str(), &end, 10);
        return end != text.c_str() ? number : 0;
    }
    default:
        return 0;
    }
}

std::wstring OdbcValue::text() const
{
    switch (kind()) {
    case Kind::Integer:
        return std::to_wstring(std::get<int64_t>(m_value));
    case Kind::Real:
        return std::to_wstring(std::get<double>(m_value));
    case Kind::Text:
        return std::get<std::wstring>(m_value);
    case Kind::Date: {
        const COleDateTime& date = std::get<COleDateTime>(m_value);
        if (date.GetStatus() != COleDateTime::valid)
            return {};
        wchar_t buffer[32];
        std::swprintf(buffer, 32, L"%04d-%02d-%02d %02d:%02d:%02d", date.GetYear(), date.GetMonth(), date.GetDay(),
                      date.GetHour(), date.GetMinute(), date.GetSecond());
        return buffer;
    }
    default:
        return {};
    }
}

COleDateTime OdbcValue::date() const
{
    COleDateTime date;
    if (kind() == Kind::Date)
        return std::get<COleDateTime>(m_value);
    if (kind() != Kind::Text || !date.ParseDateTime(std::get<std::wstring>(m_value)))
        date.SetStatus(COleDateTime::invalid);
    return date;
}

} // namespace platform
