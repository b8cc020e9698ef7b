/*
 * Forwards profile reads to the sysutil functions through one shared object, built on the first
 * call of instance().
 */
#include "Presets/CPresetsApp.h"

#include "sysutil/sysutil.h"

CPresetsApp& CPresetsApp::instance()
{
    static CPresetsApp app;
    return app;
}

int CPresetsApp::GetProfileIntW(const wchar_t* section, const wchar_t* entry, int defaultValue) const
{
    return sysutil::GetProfileIntW(section, entry, defaultValue);
}

CString CPresetsApp::GetProfileStringW(const wchar_t* section, const wchar_t* entry,
                                       const wchar_t* defaultValue) const
{
    // A null default, which the header's default argument supplies, becomes empty text before the
    // call.
    return CString(sysutil::GetProfileStringW(section, entry, defaultValue ? defaultValue : L"").c_str());
}
