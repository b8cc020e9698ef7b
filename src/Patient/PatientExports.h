#pragma once

#include <functional>
#include <string>

// The host's plain calls that start and stop the store, edit a patient by
// MasterID, reload the display settings and open the patient dialogs
// (undecorated names).
extern "C" {
// Starts the store; nonzero when the reporting-system copy thread runs at
// the lowest priority.
int Create();
void Destroy();
// Ends the study and releases the index file and the store's threads so a
// backup can copy the patient root; ReconnectPostBackup starts it all again.
// Both answer 1.
int ReleaseFilesForBackup();
int ReconnectPostBackup();
// Edits the current pair (empty MasterID) or the indexed patient of that
// MasterID with an empty study; the dialog's result.
int EditPatientStudy(const std::wstring& masterId);
// Reloads the patient variables' display settings; 0 without a collection.
int ReloadCollection();
void ShowPatientControl();
void ShowPatientOptions();
// The tracking subsystem's organ record of one study copied or merged into
// another.
void CopyPatientData(const std::wstring& fromFolder, const std::wstring& toFolder);
}

// The patient control dialog runs the patient control menu unless another
// form is installed; a call after the form was removed logs and shows
// nothing.
enum class PatientDialogForm { Control };
using PatientDialogRun = std::function<int()>;
// Returns the form replaced; an empty one removes it.
PatientDialogRun SetPatientDialogForm(PatientDialogForm which, PatientDialogRun run);
