#pragma once

#include <cstdint>

// The window-message vocabulary of the system's interfaces. A window handle is
// opaque: it names a window of the message layer and is never dereferenced.
struct HWND__;
using HWND = HWND__*;
using UINT = unsigned int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

// Message numbers from WM_APP up belong to the system's own windows.
inline constexpr UINT WM_QUIT = 0x0012;
// A window's timer is due: wParam is the timer's id.
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_APP = 0x8000;
// Message numbers from WM_USER to WM_APP are a window class's own.
inline constexpr UINT WM_USER = 0x0400;

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    // When it was posted or sent, on the tick counter (TickCount::Now).
    std::uint32_t time = 0;
};
