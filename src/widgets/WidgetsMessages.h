#pragma once

#include "platform/Message.h"

// The window messages that the library's controls exchange with their
// parents, registered by name when the library loads. A registration that
// failed leaves 0, which matches no message.
extern const UINT WM_DATETIME_EDIT;
extern const UINT WM_XBUTTON_CLICKED;
extern const UINT WM_XHEADERCTRL_CHECKBOX_CLICKED;
extern const UINT WM_XCOMBOLIST_COMPLETE;
extern const UINT WM_XCOMBOLIST_KEYDOWN;
extern const UINT WM_XCOMBOLIST_LBUTTONUP;
extern const UINT WM_XCOMBOLIST_VK_ESCAPE;
extern const UINT WM_XCOMBOLIST_VK_RETURN;
extern const UINT WM_XEDIT_KILL_FOCUS;
extern const UINT WM_XEDIT_VK_ESCAPE;
