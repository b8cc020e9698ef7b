#pragma once

#include "platform/CString.h"

#include <vector>

// The host's printing of image files on a named system printer.
class IImagePrinter {
public:
    virtual ~IImagePrinter() = default;
    // The result says whether the job was handed to the printer.
    virtual int PrintImages(const std::vector<CString>& files, const CString& printer) = 0;
};
