#include "Patient/PatientIndexRefresh.h"

#include "Patient/CPatientLUT.h"

#include <memory>

void ReopenPatientIndex()
{
    const std::shared_ptr<CPatientLUT> table = CPatientLUT::getInstance();
    if (!table || table->GetSource().empty())
        return;
    table->Open(table->GetSource(), CPatientLUT::kAsyncOptions);
    table->NotifyConsumers(-1);
}
