#pragma once

#include "platform/Message.h"

namespace platform {

// The host program's main window, as its host registers it, for libraries
// below the window layer that post to it; null until then. Any thread may ask.
HWND mainWindow();
void setMainWindow(HWND window);

} // namespace platform
