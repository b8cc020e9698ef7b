#pragma once

#include <string>

namespace platform::gui {

// Whether a window of the X server (any program's) carries the title, as
// its _NET_WM_NAME or its WM_NAME. False without an X display.
bool xWindowTitled(const std::wstring& title);

} // namespace platform::gui
