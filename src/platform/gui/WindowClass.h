#pragma once

#include "platform/Message.h"
#include "platform/ResourceModules.h"

#include <cstdint>
#include <stdexcept>
#include <string>

// Class styles.
inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
inline constexpr UINT CS_DBLCLKS = 0x0008;
// Accepted and kept; the layer draws every window into its own buffer.
inline constexpr UINT CS_PARENTDC = 0x0080;
inline constexpr UINT CS_GLOBALCLASS = 0x4000;

// A window class: what every window made under its name shares. The window
// procedure is always the default one of the layer (a window object's own
// WindowProc does the rest); hCursor is a pointer shape (IDC_ARROW, ...),
// hbrBackground the class's background brush value as given.
struct WNDCLASSW {
    UINT style = 0;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = nullptr;
    int hCursor = 0;
    std::uintptr_t hbrBackground = 0;
    const wchar_t* lpszMenuName = nullptr;
    const wchar_t* lpszClassName = nullptr;
};

// Window classes registered by name, shared by the whole process. Names are
// matched without regard to letter case. A window made with CreateEx under a
// registered name takes the class's pointer shape.
//
// False for a missing or empty name, one longer than 256 characters, or one
// registered already.
bool RegisterClassW(const WNDCLASSW& windowClass);
// False when no class of that name is registered; *windowClass is left alone
// then. The name in the answer points at the registry's own copy.
bool GetClassInfoW(HINSTANCE module, const wchar_t* className, WNDCLASSW* windowClass);
// False when no class of that name was registered by that module.
bool UnregisterClassW(const wchar_t* className, HINSTANCE module);

// A resource that could not be had (a window class that did not register).
class CResourceException : public std::runtime_error {
public:
    CResourceException() : std::runtime_error("resource not available") {}
};
[[noreturn]] void AfxThrowResourceException();
