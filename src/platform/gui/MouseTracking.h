#pragma once

#include "platform/Message.h"
#include "platform/gui/GdiTypes.h"

// A window asks to hear once when the pointer leaves it: WM_MOUSELEAVE
// follows when the pointer goes off the window, or at once when it is not
// over the window when asked. Each notice needs a new request.
inline constexpr UINT WM_MOUSELEAVE = 0x02A3;
inline constexpr DWORD TME_LEAVE = 0x00000002u;
inline constexpr DWORD TME_CANCEL = 0x80000000u;

struct TRACKMOUSEEVENT {
    DWORD cbSize = sizeof(TRACKMOUSEEVENT);
    DWORD dwFlags = 0;
    HWND hwndTrack = nullptr;
    DWORD dwHoverTime = 0;
};

// GUI thread. False for a handle that names no window or flags without
// TME_LEAVE; TME_CANCEL withdraws a request.
BOOL TrackMouseEvent(TRACKMOUSEEVENT* request);

namespace platform::gui {

// The pointer left the window's widget: the notice, when one was asked for.
void noteMouseLeft(HWND window);
// The window is going: its request with it.
void forgetMouseTracking(HWND window);

} // namespace platform::gui
