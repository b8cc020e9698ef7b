#include "console/ConsoleProfile.h"

#include "sysutil/sysutil.h"

int ConsoleGetProfileInt(const wchar_t* section, const wchar_t* entry, int defaultValue)
{
    return sysutil::GetProfileIntW(section, entry, defaultValue);
}

std::wstring ConsoleGetProfileString(const wchar_t* section, const wchar_t* entry, const wchar_t* defaultValue)
{
    return sysutil::GetProfileStringW(section, entry, defaultValue ? defaultValue : L"");
}
