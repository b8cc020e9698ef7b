#pragma once

#include "platform/CString.h"

// The library's application object. It does nothing of its own; its profile
// reads are those of the host's profile (the sysutil functions), so a value
// read here is the one the rest of the system reads and writes.
class CPresetsApp {
public:
    CPresetsApp() = default;
    CPresetsApp(const CPresetsApp&) = delete;
    CPresetsApp& operator=(const CPresetsApp&) = delete;
    virtual ~CPresetsApp() = default;

    static CPresetsApp& instance();

    bool InitInstance() { return true; }
    int ExitInstance() { return 0; }

    int GetProfileIntW(const wchar_t* section, const wchar_t* entry, int defaultValue) const;
    CString GetProfileStringW(const wchar_t* section, const wchar_t* entry,
                              const wchar_t* defaultValue = nullptr) const;
};
