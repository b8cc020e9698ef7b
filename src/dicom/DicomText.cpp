#include "dicom/DicomText.h"

#include "foundation/CEntity.h"
#include "platform/Utf8.h"

#include <cctype>
#include <cstdio>
#include <cwctype>

namespace dicomtext {

namespace {

bool allDigits(const std::string& text, std::size_t from, std::size_t count)
{
    if (text.size() < from + count)
        return false;
    for (std::size_t i = from; i < from + count; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

int number(const std::string& text, std::size_t from, std::size_t count)
{
    return std::stoi(text.substr(from, count));
}

} // namespace

std::string ToDicom(const std::wstring& text)
{
    return platform::toUtf8(text);
}

std::wstring FromDicom(const std::string& text)
{
    // Peers pad values with blanks.
    std::size_t end = text.find_last_not_of(' ');
    return platform::fromUtf8(end == std::string::npos ? std::string() : text.substr(0, end + 1));
}

std::string DicomDate(const COleDateTime& date)
{
    if (date.GetStatus() != COleDateTime::valid)
        return {};
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", date.GetYear() % 10000, date.GetMonth(), date.GetDay());
    return buffer;
}

std::string DicomTime(const COleDateTime& time)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d%02d%02d", time.GetHour(), time.GetMinute(), time.GetSecond());
    return buffer;
}

COleDateTime ParseDicomDateTime(const std::string& date, const std::string& time)
{
    COleDateTime result(0, 0, 0, 0, 0, 0);
    if (date.size() != 8 || !allDigits(date, 0, 8))
        return result;
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (allDigits(time, 0, 2)) {
        hour = number(time, 0, 2);
        // TM may be "HHMMSS", "HH:MM:SS" (older peers) or shorter.
        const std::size_t step = time.size() > 2 && time[2] == ':' ? 3 : 2;
        if (allDigits(time, step, 2))
            minute = number(time, step, 2);
        if (allDigits(time, 2 * step, 2))
            second = number(time, 2 * step, 2);
    }
    result.SetDateTime(number(date, 0, 4), number(date, 4, 2), number(date, 6, 2), hour, minute, second);
    return result;
}

std::string PatientSex(const CEntity& patient)
{
    const std::wstring sex = patient.GetValueString(L"Sex");
    if (sex.size() != 1)
        return {};
    const wchar_t code = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(sex[0])));
    return code == L'F' || code == L'M' || code == L'O' ? std::string(1, static_cast<char>(code)) : std::string();
}

} // namespace dicomtext
