#pragma once

#include "platform/CString.h"

// Single texts in small settings files that have a factory copy in Settings
// and a user copy in UserSettings. A file has the root "settings"; below it
// elements of any name, each keyed by one attribute holding an upper-case key,
// with the value as text. The author tables ("tables.xml") record which
// published author each calculation follows.
class CXMLSettings {
public:
    CXMLSettings() = default;
    CXMLSettings(const CXMLSettings&) {}
    CXMLSettings& operator=(const CXMLSettings&) { return *this; }
    virtual ~CXMLSettings() = default;

    // The user copy's value when it holds the key, else the factory copy's,
    // else the default.
    static CString GetValue(const CString& fileName, const CString& element, const CString& attribute,
                            const CString& key, const CString& defaultValue);
    // Writes the user copy; the first element of that name and key in document
    // order gets the value, one is added below the root when none matches. A
    // user copy that exists but does not read is left as it is.
    static void SetValue(const CString& fileName, const CString& element, const CString& attribute,
                         const CString& key, const CString& value);

    static CString GetAuthorTableValue(const CString& calculationId, const CString& defaultValue);
    static void SetAuthorTableValue(const CString& calculationId, const CString& author);
};
