#pragma once

#include "platform/Message.h"
#include "platform/WinGeometry.h"

#include <vector>

class CWnd;

// A printer's settings changed: lParam points at the printer's name.
inline constexpr UINT WM_DEVMODECHANGE = 0x001B;

// The layer's windows without a parent, on the GUI thread.
std::vector<CWnd*> TopLevelWindows();
// Sends the message to each of them in turn; how many got it.
int SendToTopLevelWindows(UINT message, WPARAM wParam, LPARAM lParam);
// The deepest shown window of the layer under a screen point, topmost
// first; null where none of ours lies.
CWnd* WindowFromPoint(POINT screen);
