#pragma once

#include "actions/IActionHandler.h"

// The handler of action type 5 (Patient): every action goes to the patient
// dialog as a command. One instance lives for the whole process, registered
// while the library is loaded.
class PatientActionHandler : public IActionHandler {
public:
    PatientActionHandler();
    ~PatientActionHandler() override;

protected:
    void HandleAction(int action, int param1, int param2) override;
};
