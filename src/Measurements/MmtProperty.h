#pragma once

#include "platform/CString.h"

namespace mmtproperty {

// A named property of a tool with its value text, shown as a result line.
struct MmtProperty {
    CString name;
    CString value;
};

} // namespace mmtproperty
