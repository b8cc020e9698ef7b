#pragma once

#include "platform/Message.h"

#include <cstdint>

// The window messages that the window layer delivers from its widgets.
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
inline constexpr UINT WM_NOTIFY = 0x004E;
inline constexpr UINT WM_NCHITTEST = 0x0084;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_CAPTURECHANGED = 0x0215;

// What WM_NOTIFY's lParam points to: the control that notifies, its id and
// the notification code.
struct NMHDR {
    HWND hwndFrom = nullptr;
    std::uintptr_t idFrom = 0;
    UINT code = 0;
};

// Window styles the layer honours.
inline constexpr unsigned WS_CHILD = 0x40000000u;
inline constexpr unsigned WS_VISIBLE = 0x10000000u;
inline constexpr unsigned WS_DISABLED = 0x08000000u;
inline constexpr unsigned WS_CLIPSIBLINGS = 0x04000000u;
inline constexpr unsigned WS_BORDER = 0x00800000u;
// Extended style: the window lets mouse input through to what lies beneath.
inline constexpr unsigned WS_EX_TRANSPARENT = 0x00000020u;
inline constexpr unsigned WS_EX_STATICEDGE = 0x00020000u;

// Window positioning flags.
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_FRAMECHANGED = 0x0020;

// Hit-test answer of a window that input passes through.
inline constexpr LRESULT HTTRANSPARENT = -1;

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOW = 5;

constexpr LPARAM MAKELPARAM(int low, int high)
{
    return static_cast<LPARAM>((static_cast<unsigned>(low) & 0xFFFF) | ((static_cast<unsigned>(high) & 0xFFFF) << 16));
}
constexpr int LOWORD(LPARAM value) { return static_cast<int>(value & 0xFFFF); }
constexpr int HIWORD(LPARAM value) { return static_cast<int>((value >> 16) & 0xFFFF); }
