#pragma once

#include "platform/CString.h"

// How a result names itself. Its unique id joins application, package,
// fetus, tool id and result name with one separator character; nothing is
// escaped, so a part holding the separator shifts the later parts.
class IMmtContext {
public:
    IMmtContext() = default;
    IMmtContext(const IMmtContext&) = default;
    IMmtContext& operator=(const IMmtContext&) = default;
    virtual ~IMmtContext() = default;

    virtual int GetAppID() const = 0;
    virtual CString GetPkgName() const = 0;
    virtual unsigned int GetFetus() const = 0;
    virtual CString GetID() const = 0;
    virtual CString GetName() const = 0;

    CString GetUID(wchar_t separator) const;

    static CString GetAppIDByUID(wchar_t separator, const CString& uid);
    static CString GetPkgNameByUID(wchar_t separator, const CString& uid);
    static CString GetFetusByUID(wchar_t separator, const CString& uid);
    static CString GetIDByUID(wchar_t separator, const CString& uid);
    static CString GetNameByUID(wchar_t separator, const CString& uid);

private:
    static CString GetComponentByUID(wchar_t separator, const CString& uid, int field);
};
