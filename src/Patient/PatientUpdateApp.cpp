/*
 * Stores the exam type in the current study under both keys; without a valid study or type nothing
 * changes.
 */
#include "Patient/Patient.h"

void Patient::UpdateApp(const std::wstring& examType)
{
    CEntity study = GetCurrentStudy();
    if (!study.IsValid() || examType.empty())
        return;
    study.SetValue(L"exam_type", CEntityValue(examType));
    study.SetValue(L"selected_application", CEntityValue(examType));
    study.Save();
}
