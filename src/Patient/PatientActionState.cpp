/*
 * Works out which patient actions are possible and signals the enable state of each. The setting
 * and the current records are read afresh on each call, so it has to run again whenever the
 * current patient, the study or UseDefaultPatient changes.
 */
#include "Patient/Patient.h"

#include "actions/ActionState.h"
#include "actions/ActionStateInfo.h"
#include "sysutil/sysutil.h"

namespace {

// Feedback type 3: an action's enable state.
constexpr ActionStateType kPatientActionEnable = ActionStateType(3);

void patientActionSignal(const wchar_t* method, bool enabled)
{
    ActionState::Signal(ActionStateInfo(L"Patient", kPatientActionEnable, method), enabled ? 1 : 0);
}

} // namespace

void Patient::UpdateActionState()
{
    const bool useDefault = sysutil::GetProfileIntW(kSettingsSection, L"UseDefaultPatient", 1) != 0;
    const bool unassigned = IsDefaultPatient();
    const bool patient = IsPatientValid();
    const bool exam = IsExamValid();
    const bool endable = exam && (patient || (useDefault && unassigned));
    patientActionSignal(L"End Study", endable);
    patientActionSignal(L"Archive", endable);
    patientActionSignal(L"Reuse Active", patient && !unassigned);
}
