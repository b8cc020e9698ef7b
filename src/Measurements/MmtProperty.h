#pragma once

#include "platform/CString.h"

#include <vector>

namespace mmtproperty {

// A named property of a tool with its value text, shown as a result line.
struct MmtProperty {
    CString name;
    CString value;
    // 3 a determined value; 2 a choice the operator makes from the options.
    int kind = 3;
    std::vector<CString> options;
};

} // namespace mmtproperty
