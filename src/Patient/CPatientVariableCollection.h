#pragma once

#include "foundation/CEntity.h"

#include <string>

// The current patient and study records.
class CPatientVariableCollection {
public:
    // The current patient, reloaded from its file when it has one.
    CEntity GetPatient();
    CEntity GetStudy() const { return m_study; }
    void SetPatientStudy(const CEntity& patient, const CEntity& study);
    // The current study's folder: the patient's folder, the study ID of the
    // study's time and exam type.
    std::wstring GetStudyPath() const;

private:
    CEntity m_patient;
    CEntity m_study;
};
