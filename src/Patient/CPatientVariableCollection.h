#pragma once

#include "foundation/CEntity.h"
#include "variables/CVariableCollection.h"

#include <string>

// The current patient and study records, and the patient variables that
// zones read as their source 2.
class CPatientVariableCollection : public CVariableCollection {
public:
    // The current patient, reloaded from its file when it has one.
    CEntity GetPatient();
    CEntity GetStudy() const { return m_study; }
    void SetPatientStudy(const CEntity& patient, const CEntity& study);
    // The current study's folder: the patient's folder, the study ID of the
    // study's time and exam type.
    std::wstring GetStudyPath() const;

    // The variables "show patient id" and "show patient info" from the
    // Settings\Patient values ShowPatientID (default 1) and HidePatientInfo
    // (default 0); 1.
    int LoadDisplaySettings();
    bool ShowPatientId() const { return m_showPatientId; }
    bool ShowPatientInfo() const { return m_showPatientInfo; }

private:
    CEntity m_patient;
    CEntity m_study;
    bool m_showPatientId = true;
    bool m_showPatientInfo = true;
};
