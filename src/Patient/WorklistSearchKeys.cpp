/*
 * Holds the search keys and the remembered entries of the DICOM worklist in one state shared by
 * the whole process. SetWorklistSearchField changes what is remembered and leaves the keys alone.
 */
#include "Patient/WorklistSearchKeys.h"

#include "sysutil/sysutil.h"

namespace {

struct WorklistSearchState {
    WLSearchFields keys;
    bool loaded = false;
    WorklistRemembered remembered;
};

WorklistSearchState& worklistSearchState()
{
    static WorklistSearchState state;
    return state;
}

} // namespace

WLSearchFields& GetWorklistSearchFields()
{
    WorklistSearchState& state = worklistSearchState();
    // Until SetWorklistSearchLoaded is called, each call reads these three keys again and
    // overwrites changes made to them; the other keys are left as they are.
    if (!state.loaded) {
        state.keys.modality = sysutil::GetProfileStringW(kWorklistSettingsSection, L"queryModality1", L"US");
        state.keys.stationAETitle = sysutil::GetProfileStringW(kWorklistSettingsSection, L"queryStationAETitle", L"");
        state.keys.stationName = sysutil::GetProfileStringW(kWorklistSettingsSection, L"queryStationName", L"");
    }
    return state.keys;
}

void SetWorklistSearchField(int index, const std::wstring& text)
{
    WorklistRemembered& remembered = worklistSearchState().remembered;
    // The order here gives the index its meaning and must stay in step with the callers.
    std::wstring* const fields[] = {&remembered.patientId, &remembered.lastName, &remembered.firstName,
                                    &remembered.examType, &remembered.accessionNumber};
    if (index >= 0 && index < 5)
        *fields[index] = text;
}

WorklistRemembered& GetWorklistRemembered()
{
    return worklistSearchState().remembered;
}

void SetWorklistSearchLoaded()
{
    worklistSearchState().loaded = true;
}

void ClearWorklistSearchKeys()
{
    // Assigned in place, so references handed out earlier stay valid. The loaded flag falls back
    // to false and the settings count again.
    worklistSearchState() = WorklistSearchState();
}
