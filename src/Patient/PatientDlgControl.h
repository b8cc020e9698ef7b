#pragma once

#include "platform/Message.h"

// The patient dialog's commands (PatientDlgCommand, action type 5) reach the
// open patient entry dialog as the posted message WM_APP+0x82 (0, command).
inline constexpr UINT WM_PATIENT_DLG_COMMAND = WM_APP + 0x82;

// The host's undecorated calls, and the dialog's own.
extern "C" {
// Hands a command to the patient dialog; see the source for the answers.
int PatientDlgController(int command);
// Whether the patient dialog window exists.
bool IsPatientDlgActive();
// The remembered patient dialog window; null when closed.
HWND GetPatientDlgHwnd();
// The patient entry dialog remembers its window while it is open and clears
// it (null) when it closes.
void SetPatientDlgHwnd(HWND window);
}
