#include "Patient/PatientActionHandler.h"

#include "Patient/PatientDlgControl.h"

namespace {

constexpr ActionType kPatientActions = static_cast<ActionType>(5);

// Registered when the library loads, removed when it unloads.
PatientActionHandler g_patientActionHandler;

} // namespace

PatientActionHandler::PatientActionHandler() : IActionHandler(kPatientActions) {}

PatientActionHandler::~PatientActionHandler() = default;

void PatientActionHandler::HandleAction(int action, int, int)
{
    PatientDlgController(action);
}
