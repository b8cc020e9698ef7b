#pragma once

#include "platform/CString.h"

// The library's application object, made when the library loads. Its
// profile reads and writes are those of the host's profile (the sysutil
// functions), so the object and the sysutil route see one value.
class CCommonuiApp {
public:
    CCommonuiApp() = default;
    CCommonuiApp(const CCommonuiApp&) = delete;
    CCommonuiApp& operator=(const CCommonuiApp&) = delete;
    virtual ~CCommonuiApp() = default;

    // The one object of the library.
    static CCommonuiApp& instance();

    // Made without a name of its own.
    const wchar_t* appName() const { return nullptr; }

    int GetProfileInt(const wchar_t* section, const wchar_t* entry, int defaultValue) const;
    CString GetProfileString(const wchar_t* section, const wchar_t* entry, const wchar_t* defaultValue = nullptr) const;
    bool WriteProfileInt(const wchar_t* section, const wchar_t* entry, int value);
    bool WriteProfileString(const wchar_t* section, const wchar_t* entry, const wchar_t* value);
};
