#pragma once

#include "platform/CRect.h"

class CBitmap;
class CWnd;

namespace platform::gui {

// The part of the window's client area as it shows, its child windows
// drawn in, as a new 32-bit bitmap in place of what the bitmap held. False,
// with the bitmap untouched, for a window that does not exist or an empty part.
bool grabClientArea(const CWnd& window, const CRect& area, CBitmap& into);

} // namespace platform::gui
