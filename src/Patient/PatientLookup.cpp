#include "Patient/Patient.h"

#include "Patient/CPatientLUT.h"
#include "foundation/osUtils.h"

bool Patient::GetPatient(const std::wstring& pid, CEntity& patient)
{
    const std::shared_ptr<CPatientLUT> table = CPatientLUT::getInstance();
    if (!table || !table->IsValid())
        return false;
    CEntity query(L"query");
    query.SetValue(L"pid", CEntityValue(pid));
    table->Query(query);
    while (table->IsProcessing())
        osUtils::sleep(10);
    if (table->GetCount() != 1 || table->GetValue(0, std::wstring(L"pid")).text() != pid)
        return false;
    CEntity study;
    table->FillRecords(0, patient, study, 0);
    return true;
}
