#pragma once

#include "platform/gui/GdiTypes.h"

// Indexes of the system colours that the controls draw with.
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_BTNFACE = 15;

// The desktop's colour for that index, from the application's palette;
// black for an index the layer does not know.
COLORREF GetSysColor(int index);
