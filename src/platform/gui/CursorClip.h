#pragma once

#include "platform/CSize.h"
#include "platform/WinGeometry.h"

#include <optional>

namespace platform::gui {

// The primary screen's size in pixels: the X display's default screen, else
// the primary screen Qt knows, else zero.
CSize primaryScreenSize();

// Keeps the pointer inside the rectangle (right and bottom excluded) with
// X pointer barriers; null frees it. Without a display the rectangle is only
// recorded. False when the display refuses the barriers.
bool clipCursor(const RECT* rect);
// The rectangle the pointer is clipped to, or none while it is free.
std::optional<RECT> cursorClip();

} // namespace platform::gui
