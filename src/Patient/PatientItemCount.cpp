#include "Patient/PatientItemCount.h"

#include "Patient/Patient.h"
#include "Patient/PatientFolders.h"

extern "C" int GetItemCount()
{
    const int items = Patient::GetItemCount(Patient::GetStudy());
    if (items == 0 && HasPatientData())
        return 1;
    return items;
}
