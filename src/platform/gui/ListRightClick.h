#pragma once

#include "platform/gui/GuiMessages.h"

// A list's right-button release, told to its parent with the cell under
// the pointer (NMLISTVIEW; iItem -1 outside the rows).
inline constexpr UINT NM_RCLICK = static_cast<UINT>(-5);
