#pragma once

#include "platform/Message.h"

// The host's calls that end, resolve and assign studies (undecorated names).
extern "C" {
// Ends the current study: saves its image count, tells the host and the
// worklist source, resolves an unassigned exam, then deletes the study when
// it holds nothing or exports it and marks it "Unreviewed".
void EndPatientStudy();
// What becomes of an exam recorded under the unassigned patient: 0 it was
// assigned and ended, 1 it was discarded, 2 it stays open, 3 nothing done.
int HandleDefaultPatient(int ending, int noCancel);
// Moves the unassigned exam into a study of the patient the operator
// enters; true when that study stays current.
bool AssignExam(int ending);
}

// The host's main window hears of the store's steps: WM_APP+2 with a
// command, WM_APP+0x21 with a new text it frees.
inline constexpr UINT kPatientHostCommand = WM_APP + 2;
inline constexpr UINT kPatientHostProtocol = WM_APP + 0x21;
