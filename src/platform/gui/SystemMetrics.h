#pragma once

#include "platform/CRect.h"

class CWnd;

// The sizes of the system's window parts that the controls lay out with.
inline constexpr int SM_CXVSCROLL = 2;
inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SM_CXBORDER = 5;
inline constexpr int SM_CYBORDER = 6;
inline constexpr int SM_CYVSCROLL = 20;
inline constexpr int SM_CXHSCROLL = 21;
// The width of a horizontal scroll bar's thumb.
inline constexpr int SM_CXHTHUMB = 10;
inline constexpr int SM_CXEDGE = 45;
inline constexpr int SM_CYEDGE = 46;

// Pixels; 0 for an index the layer does not know.
int GetSystemMetrics(int index);

namespace platform::gui {

// The work area (the screen less panels and docks) of the monitor that holds
// most of the window, or of the primary monitor.
CRect workAreaNearest(const CWnd* window);

// The system's setting to show a window's content while it is dragged or
// sized (on until set); the windows that follow it read it again at
// WM_SETTINGCHANGE.
bool dragFullWindows();
void setDragFullWindows(bool on);

} // namespace platform::gui
