#pragma once

#include "platform/CRect.h"
#include "platform/Message.h"
#include "platform/gui/CDC.h"

class CUxThemeWrapper;

// The parts of the combo box and of its drop-down window that are drawn with
// the visual styles. Each draws only while the wrapper answers a known colour
// scheme, and answers whether it drew; the caller draws the flat form
// otherwise.
namespace themed_parts {

// States of the combo box's drop button.
inline constexpr int kComboButtonNormal = 1;
inline constexpr int kComboButtonHot = 2;
inline constexpr int kComboButtonPressed = 3;
inline constexpr int kComboButtonDisabled = 4;

// The box's border round client, for a disabled box its outlined text area
// left of button, and the drop button in buttonState.
bool drawComboFrame(CUxThemeWrapper& theme, HWND window, CDC& dc, const CRect& client, const CRect& button,
                    int buttonState);
// The drop-down window's size grip: the lower track, then the size box.
bool drawSizeGrip(CUxThemeWrapper& theme, HWND window, CDC& dc, const CRect& grip);

} // namespace themed_parts
