#include "Patient/PatientDlgControl.h"

#include "commonui/utilsOrvena.h"
#include "platform/Window.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/InputMessages.h"

#include <atomic>

namespace {

constexpr int kCommit = 0;
constexpr int kCancel = 2;

std::atomic<HWND> g_patientDialog{nullptr};

bool isEnabled(HWND window)
{
    CWnd* dialog = CWnd::FromHandle(window);
    return dialog && dialog->IsWindowEnabled();
}

} // namespace

void SetPatientDlgHwnd(HWND window)
{
    g_patientDialog = window;
}

HWND GetPatientDlgHwnd()
{
    return g_patientDialog;
}

bool IsPatientDlgActive()
{
    return platform::isWindow(g_patientDialog);
}

int PatientDlgController(int command)
{
    const HWND dialog = g_patientDialog;
    const bool exists = platform::isWindow(dialog);
    if (exists && isEnabled(dialog))
        return platform::postMessage(dialog, WM_PATIENT_DLG_COMMAND, 0, static_cast<LPARAM>(command));
    if (command != kCommit && command != kCancel)
        return command;
    if (!exists)
        return 0;
    // A message box or sub-dialog covers the dialog: Commit and Cancel answer it.
    const HWND popup = utilsOrvena::FindPopupWindow(dialog);
    if (!popup)
        return 0;
    const WPARAM key = command == kCommit ? VK_RETURN : VK_ESCAPE;
    CWnd::ShowWindowAsync(popup, SW_SHOW);
    platform::postMessage(popup, WM_SETFOCUS, 0, 0);
    platform::postMessage(popup, WM_KEYDOWN, key, 0);
    return platform::postMessage(popup, WM_KEYUP, key, 0);
}
