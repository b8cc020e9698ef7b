#pragma once

#include "platform/WinGeometry.h"

namespace platform::gui {

// Puts the pointer at a screen position. Without a display only the
// position is recorded, so callers and tests can still read it back.
bool setCursorPos(int x, int y);
// Notes where the pointer was seen, without moving it.
void recordCursorPos(int x, int y);
// The position last set or seen.
POINT lastCursorPos();

} // namespace platform::gui
