#pragma once

#include "platform/CString.h"

// Sorting of study files by their extension.
class CThumbNailer {
public:
    // The text after the last ".", in lower case; the whole text when it has none.
    static CString GetExtension(const CString& path);
    static CString GetResearchExtension(const CString& path);
    // Whether the data-type lookup knows "." + extension as a research data
    // type (anything but screen captures and PNG images).
    static bool IsResearchExtension(const CString& extension);
    static bool IsResearchFile(const CString& path);
};
