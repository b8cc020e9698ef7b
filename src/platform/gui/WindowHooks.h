#pragma once

#include "platform/Message.h"
#include "platform/ResourceModules.h"
#include "platform/gui/GdiTypes.h"

// Hooks that a thread's windows report to. The layer reports one message of
// WH_CALLWNDPROCRET: a dialog's WM_INITDIALOG, once its window procedure has
// handled it (the dialog, its title and its controls exist then).
struct HHOOK__;
using HHOOK = HHOOK__*;
using HOOKPROC = LRESULT (*)(int code, WPARAM wParam, LPARAM lParam);

inline constexpr int WH_CALLWNDPROCRET = 12;

// What a WH_CALLWNDPROCRET hook receives through lParam.
struct CWPRETSTRUCT {
    LRESULT lResult = 0;
    LPARAM lParam = 0;
    WPARAM wParam = 0;
    UINT message = 0;
    HWND hwnd = nullptr;
};

// Installs the hook at the head of the thread's chain. Only WH_CALLWNDPROCRET
// on the calling thread (its id from platform::CurrentThreadId) is offered;
// null for anything else. The module is not used.
HHOOK SetWindowsHookEx(int kind, HOOKPROC procedure, HINSTANCE module, DWORD threadId);
// False for a hook that is not installed on the calling thread.
BOOL UnhookWindowsHookEx(HHOOK hook);
// Calls the hook after this one in the chain; 0 at the end of the chain.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);

namespace platform::gui {

// Used by the window layer: tells the calling thread's hooks that the
// window's procedure returned result for the message.
void reportWindowProcedureReturn(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT result);

} // namespace platform::gui
