#pragma once

#include "platform/Message.h"
#include "platform/gui/GdiTypes.h"

// The messages, notifications, modes and styles of an MCI video window
// (see MciVideoWindow).
inline constexpr UINT kMciWindowUserBase = 0x0400;

inline constexpr UINT MCI_PLAY = 0x0806;
inline constexpr UINT MCI_SEEK = 0x0807;
inline constexpr UINT MCI_STOP = 0x0808;
inline constexpr UINT MCI_PAUSE = 0x0809;
inline constexpr UINT MCI_STEP = 0x080E;
inline constexpr UINT MCI_RESUME = 0x0855;

inline constexpr UINT MCIWNDM_GETPOSITION = kMciWindowUserBase + 102;
inline constexpr UINT MCIWNDM_GETLENGTH = kMciWindowUserBase + 104;
inline constexpr UINT MCIWNDM_GETMODE = kMciWindowUserBase + 106;
// A file cannot be ejected: CAN_EJECT answers 0 and EJECT is refused.
inline constexpr UINT MCIWNDM_EJECT = kMciWindowUserBase + 107;
inline constexpr UINT MCIWNDM_SETZOOM = kMciWindowUserBase + 108;
inline constexpr UINT MCIWNDM_GETZOOM = kMciWindowUserBase + 109;
inline constexpr UINT MCIWNDM_SETSPEED = kMciWindowUserBase + 112;
inline constexpr UINT MCIWNDM_GETSPEED = kMciWindowUserBase + 113;
// lParam: nonzero plays the clip again from its start each time it ends.
inline constexpr UINT MCIWNDM_SETREPEAT = kMciWindowUserBase + 114;
inline constexpr UINT MCIWNDM_GETREPEAT = kMciWindowUserBase + 115;
// Realises the palette; pictures here have none, so it only answers 0.
inline constexpr UINT MCIWNDM_REALIZE = kMciWindowUserBase + 118;
// lParam: the format's name, a const wchar_t*: "ms" or "frames".
inline constexpr UINT MCIWNDM_SETTIMEFORMAT = kMciWindowUserBase + 119;
// wParam: the period while playing, lParam: while not, in milliseconds.
inline constexpr UINT MCIWNDM_SETTIMERS = kMciWindowUserBase + 129;
inline constexpr UINT MCIWNDM_PLAYREVERSE = kMciWindowUserBase + 139;
inline constexpr UINT MCIWNDM_CAN_EJECT = kMciWindowUserBase + 148;
// wParam: the window that gets the notifications.
inline constexpr UINT MCIWNDM_SETOWNER = kMciWindowUserBase + 152;

// To the owner; wParam: the MCI window, lParam: the new mode or position.
inline constexpr UINT MCIWNDM_NOTIFYMODE = kMciWindowUserBase + 200;
inline constexpr UINT MCIWNDM_NOTIFYPOS = kMciWindowUserBase + 201;

inline constexpr LRESULT MCI_MODE_NOT_READY = 524;
inline constexpr LRESULT MCI_MODE_STOP = 525;
inline constexpr LRESULT MCI_MODE_PLAY = 526;
inline constexpr LRESULT MCI_MODE_SEEK = 528;
inline constexpr LRESULT MCI_MODE_PAUSE = 529;
inline constexpr LRESULT MCI_MODE_OPEN = 530;

// Creation styles, beside the window styles.
inline constexpr DWORD MCIWNDF_NOTIFYMODE = 0x0100;
inline constexpr DWORD MCIWNDF_NOTIFYPOS = 0x0200;
inline constexpr DWORD MCIWNDF_NOPLAYBAR = 0x0002;
inline constexpr DWORD MCIWNDF_NOMENU = 0x0008;
inline constexpr DWORD MCIWNDF_NOTIFYALL = 0x1F00;
inline constexpr DWORD MCIWNDF_NOERRORDLG = 0x4000;

// Answers of a refused request.
inline constexpr LRESULT MCIERR_UNSUPPORTED_FUNCTION = 274;
inline constexpr LRESULT MCIERR_BAD_TIME_FORMAT = 293;
