#include "console/ConsoleDriver.h"

#include "commonui/LocalizedText.h"

#include <algorithm>
#include <string>

UINT CConsoleDriver::CopyStatus(const std::wstring& text, wchar_t* buffer, UINT size)
{
    UINT count = static_cast<UINT>(text.size()) + 1;
    if (!buffer)
        return count;
    count = std::min(count, size);
    if (count == 0)
        return 0;
    std::copy_n(text.c_str(), count - 1, buffer);
    buffer[count - 1] = L'\0';
    return count;
}

UINT CConsoleDriver::GetStatus(wchar_t* buffer, UINT size)
{
    return CopyStatus(GetStr("console.nostatusreport").str(), buffer, size);
}

int CConsoleDriver::SetLED(LEDCommand*, UINT)
{
    return 0;
}
