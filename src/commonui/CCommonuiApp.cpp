/*
 * Gives the library one shared application object and passes its profile reads and writes on to
 * sysutil, keeping no copy of a value here.
 */
#include "commonui/CCommonuiApp.h"

#include "sysutil/sysutil.h"

namespace {

CCommonuiApp theApp;

} // namespace

CCommonuiApp& CCommonuiApp::instance()
{
    return theApp;
}

int CCommonuiApp::GetProfileInt(const wchar_t* section, const wchar_t* entry, int defaultValue) const
{
    return sysutil::GetProfileIntW(section, entry, defaultValue);
}

CString CCommonuiApp::GetProfileString(const wchar_t* section, const wchar_t* entry, const wchar_t* defaultValue) const
{
    // A null default is replaced by an empty string before it is passed on.
    return CString(sysutil::GetProfileStringW(section, entry, defaultValue ? defaultValue : L""));
}

bool CCommonuiApp::WriteProfileInt(const wchar_t* section, const wchar_t* entry, int value)
{
    // False means a missing section or entry name; the result of the write itself is not reported.
    if (!section || !entry)
        return false;
    sysutil::WriteProfileInt(section, entry, value);
    return true;
}

bool CCommonuiApp::WriteProfileString(const wchar_t* section, const wchar_t* entry, const wchar_t* value)
{
    if (!section || !entry)
        return false;
    sysutil::WriteProfileStringW(section, entry, value);
    return true;
}
