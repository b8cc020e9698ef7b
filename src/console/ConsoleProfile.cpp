#include "console/ConsoleProfile.h"

#include "platform/Utf8.h"
#include "sysutil/kvzPath.h"
#include "sysutil/sysutil.h"

#include <algorithm>

int ConsoleGetProfileInt(const wchar_t* section, const wchar_t* entry, int defaultValue)
{
    return sysutil::GetProfileIntW(section, entry, defaultValue);
}

std::wstring ConsoleGetProfileString(const wchar_t* section, const wchar_t* entry, const wchar_t* defaultValue)
{
    return sysutil::GetProfileStringW(section, entry, defaultValue ? defaultValue : L"");
}

std::filesystem::path ConsoleNativePath(std::wstring path)
{
    std::replace(path.begin(), path.end(), L'\\', L'/');
    std::wstring single;
    for (wchar_t c : path)
        if (!(c == L'/' && !single.empty() && single.back() == L'/'))
            single += c;
    return std::filesystem::path(platform::toUtf8(single.c_str()));
}

bool WriteConsoleProfileInt(const wchar_t* section, const wchar_t* entry, int value)
{
    sysutil::WriteProfileInt(section, entry, value);
    return sysutil::GetProfileIntW(section, entry, ~value) == value;
}

std::filesystem::path ConsoleFirmwareFolder()
{
    const std::wstring fallback = kvzPath::getPath(kvzPath::Firmware, L"\\Console\\");
    std::wstring folder = ConsoleGetProfileString(L"System\\Revisions", L"SerialTechboardFlashPath_Tovix", fallback.c_str());
    for (std::size_t at = folder.find(L"\\\\"); at != std::wstring::npos; at = folder.find(L"\\\\", at + 1))
        folder.replace(at, 2, L"\\");
    return ConsoleNativePath(folder + L"\\");
}
