#pragma once

#include "foundation/CEntity.h"
#include "platform/CStringArray.h"
#include "platform/Message.h"

#include <string>

class CStarDiscBurn;

// The host's callbacks into the study life cycle, one process-wide slot each
// (empty: not called). The host sets them on its GUI thread right after
// Create; the store never clears them.
using ReviewCallback = int (*)(const CStringArray& folders, const CStringArray& selected);
using EndStudyCallback = void (*)();
using CreateStudyCallback = void (*)(const CEntity& patient, const CEntity& study, bool flag);
using OpenPatientWndCallback = void (*)();
using PostClosePatientWndCallback = void (*)();
// path: the study's study.xml.
using RestoreMMTsCallback = int (*)(const std::wstring& path);
using StoreMMTsCallback = void (*)(const std::wstring& path);
using PostHandleDefaultPatientCallback = void (*)();

// Undecorated names for the host. Each setter returns the previous callback,
// except SetPostHandleDefaultPatientCallback, which returns its argument (the
// host relies on that).
extern "C" {
ReviewCallback SetReviewCallback(ReviewCallback callback);
ReviewCallback GetReviewCallback();
EndStudyCallback SetEndStudyCallback(EndStudyCallback callback);
EndStudyCallback GetEndStudyCallback();
CreateStudyCallback SetCreateStudyCallback(CreateStudyCallback callback);
CreateStudyCallback GetCreateStudyCallback();
OpenPatientWndCallback SetOpenPatientWndCallback(OpenPatientWndCallback callback);
OpenPatientWndCallback GetOpenPatientWndCallback();
PostClosePatientWndCallback SetPostClosePatientWndCallback(PostClosePatientWndCallback callback);
PostClosePatientWndCallback GetPostClosePatientWndCallback();
RestoreMMTsCallback SetRestoreMMTsCallback(RestoreMMTsCallback callback);
RestoreMMTsCallback GetRestoreMMTsCallback();
StoreMMTsCallback SetStoreMMTsCallback(StoreMMTsCallback callback);
StoreMMTsCallback GetStoreMMTsCallback();
PostHandleDefaultPatientCallback SetPostHandleDefaultPatientCallback(PostHandleDefaultPatientCallback callback);

// The disc burner handed on to the exam export dialog, and a window kept
// for the host; both return the handle they were given.
CStarDiscBurn* SetBurner(CStarDiscBurn* burner);
HWND SetRasDlg(HWND window);
}

// The store's own reads of the slots and handles.
namespace patientcallbacks {
PostHandleDefaultPatientCallback PostHandleDefaultPatient();
CStarDiscBurn* Burner();
HWND RasDlg();
} // namespace patientcallbacks
