#pragma once

#include "platform/Message.h"

#include <optional>
#include <string>

namespace platform::gui {

// The window the system activates for an owner: its modal dialog while one
// is open. A dialog registers itself while it runs modally; any thread may
// ask, and a registered window that is gone counts as none.
struct EnabledPopup {
    HWND window = nullptr;
    std::wstring className;
    bool toolWindow = false;
};

void setEnabledPopup(HWND owner, const EnabledPopup& popup);
// Only when that popup is the one registered.
void clearEnabledPopup(HWND owner, HWND popup);
std::optional<EnabledPopup> enabledPopup(HWND owner);

} // namespace platform::gui
