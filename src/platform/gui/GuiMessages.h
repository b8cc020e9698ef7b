#pragma once

#include "platform/Message.h"
#include "platform/gui/GdiTypes.h"

#include <cstdint>

// The window messages that the window layer delivers from its widgets.
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_SIZE = 0x0005;
// wParam's low word: WA_INACTIVE or WA_ACTIVE; lParam the other window.
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_ENABLE = 0x000A;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
// A window moved (lParam: the new client origin).
inline constexpr UINT WM_MOVE = 0x0003;
// A command of the window menu (wParam: the command, low four bits unused).
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr WPARAM SC_SIZE = 0xF000;
inline constexpr WPARAM SC_MOVE = 0xF010;
inline constexpr WPARAM SC_MAXIMIZE = 0xF030;
inline constexpr WPARAM SC_RESTORE = 0xF120;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
// Sent by ShowWindow when the window is shown (wParam 1) or hidden (0).
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_ACTIVATEAPP = 0x001C;
inline constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
inline constexpr UINT WM_NOTIFY = 0x004E;
// A control's own notification handed back to it before its parent sees it;
// a non-zero answer keeps it from the parent.
inline constexpr UINT OCM_NOTIFY = 0x2000 + WM_NOTIFY;
// The common click notice of the list and tree controls.
inline constexpr UINT NM_CLICK = static_cast<UINT>(-2);
// A list's double click: the row under the pointer, or -1 over empty space.
inline constexpr UINT NM_DBLCLK = static_cast<UINT>(-3);
// Sent after a window moved, was resized, shown or hidden; lParam points
// to a WINDOWPOS.
inline constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
inline constexpr UINT WM_SETTINGCHANGE = 0x001A;
inline constexpr UINT WM_NCCREATE = 0x0081;
// Windows with a non-client area (CWnd::HasNonClientArea): lParam points
// to the window rectangle in the parent's client coordinates, which the
// answer narrows to the client rectangle.
inline constexpr UINT WM_NCCALCSIZE = 0x0083;
inline constexpr UINT WM_NCHITTEST = 0x0084;
// The non-client area is to be painted, through a CWindowDC.
inline constexpr UINT WM_NCPAINT = 0x0085;
// Pointer input over the non-client area: wParam the hit-test code, lParam
// the screen point.
inline constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
inline constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr UINT WM_NCLBUTTONUP = 0x00A2;
inline constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
inline constexpr UINT WM_NCRBUTTONDOWN = 0x00A4;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_COMMAND = 0x0111;
// An owner-drawn control asks its parent to draw it: wParam the control id,
// lParam the DRAWITEMSTRUCT. The parent's default hands it back to the
// control as OCM_DRAWITEM; a non-zero answer means it was drawn.
inline constexpr UINT WM_DRAWITEM = 0x002B;
inline constexpr UINT OCM_DRAWITEM = 0x2000 + WM_DRAWITEM;
inline constexpr UINT WM_HSCROLL = 0x0114;
inline constexpr UINT WM_CTLCOLOR = 0x0019;
// Window text through the window's class: lParam the text (a wide string).
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
// A control asks its parent how to colour itself: wParam the device
// context (CDC::GetSafeHdc) with the control's default colours, lParam the
// control. The answer is the brush of its background (a const CBrush*), or
// 0 for the control's own colours. The parent hands the question back to
// the control first (OCM_...); a non-zero answer there is the answer.
inline constexpr UINT WM_CTLCOLOREDIT = 0x0133;
inline constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
inline constexpr UINT WM_CTLCOLORBTN = 0x0135;
inline constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
inline constexpr UINT OCM_CTLCOLOREDIT = 0x2000 + WM_CTLCOLOREDIT;
inline constexpr UINT OCM_CTLCOLORLISTBOX = 0x2000 + WM_CTLCOLORLISTBOX;
inline constexpr UINT OCM_CTLCOLORSTATIC = 0x2000 + WM_CTLCOLORSTATIC;
inline constexpr UINT WM_CAPTURECHANGED = 0x0215;

// WM_COMMAND's notification code of a clicked button.
inline constexpr UINT BN_CLICKED = 0;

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
inline constexpr unsigned WS_CLIPCHILDREN = 0x02000000u;
inline constexpr unsigned WS_BORDER = 0x00800000u;
// The first control of a group: radio buttons up to the next control with
// it check one another out (in a dialog, also up to the next control of
// another kind).
inline constexpr unsigned WS_GROUP = 0x00020000u;
inline constexpr unsigned WS_VSCROLL = 0x00200000u;
inline constexpr unsigned WS_HSCROLL = 0x00100000u;
// Extended style: the window lets mouse input through to what lies beneath.
inline constexpr unsigned WS_EX_TRANSPARENT = 0x00000020u;
inline constexpr unsigned WS_EX_TOOLWINDOW = 0x00000080u;
// A popup above every window that is not top-most itself.
inline constexpr unsigned WS_EX_TOPMOST = 0x00000008u;
// Kept for the windows that ask for it: no window here tells its parent of
// its creation or destruction anyway.
inline constexpr unsigned WS_EX_NOPARENTNOTIFY = 0x00000004u;
// Drawn through UpdateLayeredWindow at a constant opacity, or painted as any
// other window once SetLayeredWindowAttributes gave it a colour key or an
// opacity (LWA_COLORKEY, LWA_ALPHA).
inline constexpr unsigned WS_EX_LAYERED = 0x00080000u;
inline constexpr unsigned LWA_COLORKEY = 0x00000001u;
inline constexpr unsigned LWA_ALPHA = 0x00000002u;
// Never activated and never given the keyboard focus.
inline constexpr unsigned WS_EX_NOACTIVATE = 0x08000000u;
inline constexpr unsigned WS_EX_STATICEDGE = 0x00020000u;
// Frames drawn by the classes that ask for them.
inline constexpr unsigned WS_EX_DLGMODALFRAME = 0x00000001u;
inline constexpr unsigned WS_EX_CLIENTEDGE = 0x00000200u;

// Window positioning flags.
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_FRAMECHANGED = 0x0020;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;

// Where a window went: its rectangle in the parent's client coordinates
// and the SWP_ flags of what changed.
struct WINDOWPOS {
    HWND hwnd = nullptr;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
};

// Hit-test answers: input passes through the window; the point is in the
// client area.
inline constexpr LRESULT HTTRANSPARENT = -1;
inline constexpr LRESULT HTCLIENT = 1;
inline constexpr LRESULT HTNOWHERE = 0;
inline constexpr LRESULT HTCAPTION = 2;
inline constexpr LRESULT HTSYSMENU = 3;
inline constexpr LRESULT HTLEFT = 10;
inline constexpr LRESULT HTRIGHT = 11;
inline constexpr LRESULT HTTOP = 12;
inline constexpr LRESULT HTTOPLEFT = 13;
inline constexpr LRESULT HTTOPRIGHT = 14;
inline constexpr LRESULT HTBOTTOM = 15;
inline constexpr LRESULT HTBOTTOMLEFT = 16;
inline constexpr LRESULT HTBOTTOMRIGHT = 17;
inline constexpr LRESULT HTCLOSE = 20;

// Pointer shapes of SetPointerShape.
inline constexpr int IDC_ARROW = 32512;
inline constexpr int IDC_CROSS = 32515;
inline constexpr int IDC_SIZENWSE = 32642;

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOW = 5;
// Shown without being activated.
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_SHOWNORMAL = 1;

inline constexpr int WA_INACTIVE = 0;
inline constexpr int WA_ACTIVE = 1;

// The creation parameters a window may change before it is made.
struct CREATESTRUCT {
    DWORD style = 0;
    DWORD dwExStyle = 0;
};

constexpr LPARAM MAKELPARAM(int low, int high)
{
    return static_cast<LPARAM>((static_cast<unsigned>(low) & 0xFFFF) | ((static_cast<unsigned>(high) & 0xFFFF) << 16));
}
constexpr WPARAM MAKEWPARAM(int low, int high) { return static_cast<WPARAM>(MAKELPARAM(low, high)) & 0xFFFFFFFFu; }
constexpr int LOWORD(LPARAM value) { return static_cast<int>(value & 0xFFFF); }
constexpr int HIWORD(LPARAM value) { return static_cast<int>((value >> 16) & 0xFFFF); }
