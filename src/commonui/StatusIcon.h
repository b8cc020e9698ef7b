#pragma once

#include "platform/CRect.h"
#include "platform/gui/GdiplusGraphics.h"

#include <string>

// Drawing and settings shared by the status items.
namespace StatusIcon {

// The full path of an icon in the icon store.
std::wstring path(const wchar_t* name);
// Whether the profile value of section "Settings\Status" is set (default 0).
bool setting(const wchar_t* key);
// Loads the icon and, when draw holds, draws it unscaled with its right edge
// `used` pixels left of rect.right, centred vertically on the rectangle's
// height. The icon's width, or 0 when it does not load (an empty path too).
int draw(const std::wstring& path, const CRect& rect, Gdiplus::Graphics& graphics, bool draw = true, int used = 0);

} // namespace StatusIcon
