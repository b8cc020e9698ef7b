#include "Patient/CPatientVariableCollection.h"

#include "Patient/Patient.h"
#include "Patient/PatientFolders.h"
#include "sysutil/sysutil.h"

CEntity CPatientVariableCollection::GetPatient()
{
    const std::wstring path = m_patient.GetPath();
    if (m_patient.IsValid() && !path.empty()) {
        CEntity reloaded(path.c_str(), 0);
        if (reloaded.IsValid())
            m_patient = reloaded;
    }
    return m_patient;
}

void CPatientVariableCollection::SetPatientStudy(const CEntity& patient, const CEntity& study)
{
    m_patient = patient;
    m_study = study;
}

std::wstring CPatientVariableCollection::GetStudyPath() const
{
    return CreateStudyPath(Patient::GetPatientLocation(m_patient), m_study.GetValueString(L"exam_type", L"Generic"),
                           m_study, nullptr);
}

int CPatientVariableCollection::LoadDisplaySettings()
{
    m_showPatientId = sysutil::GetProfileIntW(Patient::kSettingsSection, L"ShowPatientID", 1) != 0;
    m_showPatientInfo = sysutil::GetProfileIntW(Patient::kSettingsSection, L"HidePatientInfo", 0) == 0;
    return 1;
}
