#pragma once

#include "platform/gui/GdiTypes.h"

// The light text that the report page controls draw on the page colours.
inline constexpr COLORREF kReportTextColour = RGB(240, 240, 240);
