/*
 * Keeps the host's callbacks and handles in one struct that lives for the whole process. The
 * setters write a slot, the getters and the functions in patientcallbacks read it, and nothing
 * here calls a callback or checks it. A reader therefore gets null until the host has set the
 * slot, and must test for that before use.
 */
#include "Patient/PatientCallbacks.h"

#include <utility>

namespace {

// Plain process-wide values without a lock: the host writes them on its GUI
// thread before any other call.
struct PatientCallbackSlots {
    // Null marks an empty slot, so passing null to a setter empties it again.
    ReviewCallback review = nullptr;
    EndStudyCallback endStudy = nullptr;
    CreateStudyCallback createStudy = nullptr;
    OpenPatientWndCallback openPatientWnd = nullptr;
    PostClosePatientWndCallback postClosePatientWnd = nullptr;
    RestoreMMTsCallback restoreMMTs = nullptr;
    StoreMMTsCallback storeMMTs = nullptr;
    PostHandleDefaultPatientCallback postHandleDefaultPatient = nullptr;
    // Borrowed: nothing here deletes the burner, so it has to outlive its use through Burner().
    CStarDiscBurn* burner = nullptr;
    HWND rasDlg = nullptr;
};

// The struct is built on the first call, so a setter also works while other static objects are
// still being constructed. The language guards that construction against concurrent threads, but
// not the later reads and writes of the slots.
PatientCallbackSlots& patientCallbackSlots()
{
    static PatientCallbackSlots callbackSlots;
    return callbackSlots;
}

} // namespace

extern "C" {

ReviewCallback SetReviewCallback(ReviewCallback callback)
{
    // std::exchange hands back the old value, so a caller can put it back later: setting A in an
    // empty slot returns null, and setting B then returns A.
    return std::exchange(patientCallbackSlots().review, callback);
}

ReviewCallback GetReviewCallback()
{
    return patientCallbackSlots().review;
}

EndStudyCallback SetEndStudyCallback(EndStudyCallback callback)
{
    return std::exchange(patientCallbackSlots().endStudy, callback);
}

EndStudyCallback GetEndStudyCallback()
{
    return patientCallbackSlots().endStudy;
}

CreateStudyCallback SetCreateStudyCallback(CreateStudyCallback callback)
{
    return std::exchange(patientCallbackSlots().createStudy, callback);
}

CreateStudyCallback GetCreateStudyCallback()
{
    return patientCallbackSlots().createStudy;
}

OpenPatientWndCallback SetOpenPatientWndCallback(OpenPatientWndCallback callback)
{
    return std::exchange(patientCallbackSlots().openPatientWnd, callback);
}

OpenPatientWndCallback GetOpenPatientWndCallback()
{
    return patientCallbackSlots().openPatientWnd;
}

PostClosePatientWndCallback SetPostClosePatientWndCallback(PostClosePatientWndCallback callback)
{
    return std::exchange(patientCallbackSlots().postClosePatientWnd, callback);
}

PostClosePatientWndCallback GetPostClosePatientWndCallback()
{
    return patientCallbackSlots().postClosePatientWnd;
}

RestoreMMTsCallback SetRestoreMMTsCallback(RestoreMMTsCallback callback)
{
    return std::exchange(patientCallbackSlots().restoreMMTs, callback);
}

RestoreMMTsCallback GetRestoreMMTsCallback()
{
    return patientCallbackSlots().restoreMMTs;
}

StoreMMTsCallback SetStoreMMTsCallback(StoreMMTsCallback callback)
{
    return std::exchange(patientCallbackSlots().storeMMTs, callback);
}

StoreMMTsCallback GetStoreMMTsCallback()
{
    return patientCallbackSlots().storeMMTs;
}

PostHandleDefaultPatientCallback SetPostHandleDefaultPatientCallback(PostHandleDefaultPatientCallback callback)
{
    // The old value is lost here; whoever wants it must read PostHandleDefaultPatient() first.
    patientCallbackSlots().postHandleDefaultPatient = callback;
    return callback;
}

CStarDiscBurn* SetBurner(CStarDiscBurn* burner)
{
    patientCallbackSlots().burner = burner;
    return burner;
}

HWND SetRasDlg(HWND window)
{
    patientCallbackSlots().rasDlg = window;
    return window;
}

} // extern "C"

namespace patientcallbacks {

PostHandleDefaultPatientCallback PostHandleDefaultPatient()
{
    return patientCallbackSlots().postHandleDefaultPatient;
}

CStarDiscBurn* Burner()
{
    return patientCallbackSlots().burner;
}

HWND RasDlg()
{
    return patientCallbackSlots().rasDlg;
}

} // namespace patientcallbacks
