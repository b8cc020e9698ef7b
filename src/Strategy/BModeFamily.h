#pragma once

#include "actions/ActionEnums.h"
#include "commonui/StateChangeTypes.h"

#include <string>

// The imaging modes whose image is a B image (B, M, dual and quad B, the
// compound modes), where the mode-memory strategies remember the operator's
// settings and give them back on return.
class BModeFamily {
public:
    BModeFamily() = delete;

    static bool Contains(imagingMode mode);
    // A name the action vocabulary does not know gives its default mode.
    static imagingMode ModeOf(const std::wstring& name);

    // The system event after which remembered settings no longer apply.
    static constexpr ESystemStateChange kForgetRemembered = ESystemStateChange(3);
};
