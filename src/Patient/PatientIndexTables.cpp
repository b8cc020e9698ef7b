#include "Patient/PatientIndexTables.h"

#include "Patient/CPatientLUT.h"
#include "Patient/CStudyLUT.h"
#include "Patient/Patient.h"
#include "Patient/WorklistSources.h"

namespace {

constexpr int kNoWorklistSource = 3;

} // namespace

int OpenIndexTables(int mode)
{
    if (mode == 0 || mode == 2) {
        CPatientLUT::destroyInstance();
        CStudyLUT::destroyInstance();
        ReleaseWorklistProviders();
    }
    if (mode == 1 || mode == 2) {
        // The singletons stay open; the handles are not needed here.
        CPatientLUT::getInstance();
        CStudyLUT::getInstance();
        GetWorklistProvider();
    }
    return 0;
}

int RepairPatientDatabase()
{
    OpenIndexTables(0);
    const int repaired = CPatientLUT::RepairDatabase(Patient::GetPatientPath());
    OpenIndexTables(1);
    return repaired;
}

void ResetWorklistProvider(int previousType)
{
    // The source in use follows the settings: with none enabled any more,
    // the previous one (when there was one) still holds its table.
    const bool resetDue = GetWorklistProvider() ? !IsWorklistEnabled() || GetWorklistType() != previousType
                                                : IsWorklistEnabled() || previousType != kNoWorklistSource;
    if (!resetDue)
        return;
    ReleaseWorklistProviders();
    RefreshWorklist();
}
