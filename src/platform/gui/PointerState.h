#pragma once

class CWnd;

namespace platform::gui {

// The left mouse button as the window system last reported it, whatever
// window it was pressed over.
bool leftButtonDown();
// The layer's window under the pointer (the innermost one), or null when the
// pointer is over no window of the layer.
CWnd* windowUnderCursor();

} // namespace platform::gui
