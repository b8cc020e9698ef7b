#include "widgets/WidgetsMessages.h"

#include "platform/RegisteredMessages.h"

const UINT WM_DATETIME_EDIT = RegisterWindowMessage(L"WM_DATETIME_EDIT");
const UINT WM_XBUTTON_CLICKED = RegisterWindowMessage(L"WM_XBUTTON_CLICKED");
const UINT WM_XHEADERCTRL_CHECKBOX_CLICKED = RegisterWindowMessage(L"WM_XHEADERCTRL_CHECKBOX_CLICKED");
const UINT WM_XCOMBOLIST_COMPLETE = RegisterWindowMessage(L"WM_XCOMBOLIST_COMPLETE");
const UINT WM_XCOMBOLIST_KEYDOWN = RegisterWindowMessage(L"WM_XCOMBOLIST_KEYDOWN");
const UINT WM_XCOMBOLIST_LBUTTONUP = RegisterWindowMessage(L"WM_XCOMBOLIST_LBUTTONUP");
const UINT WM_XCOMBOLIST_VK_ESCAPE = RegisterWindowMessage(L"WM_XCOMBOLIST_VK_ESCAPE");
const UINT WM_XCOMBOLIST_VK_RETURN = RegisterWindowMessage(L"WM_XCOMBOLIST_VK_RETURN");
const UINT WM_XEDIT_KILL_FOCUS = RegisterWindowMessage(L"WM_XEDIT_KILL_FOCUS");
const UINT WM_XEDIT_VK_ESCAPE = RegisterWindowMessage(L"WM_XEDIT_VK_ESCAPE");
