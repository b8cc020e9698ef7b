#include "Patient/CTolvaneWorklistProvider.h"

#include "Patient/Patient.h"
#include "Patient/WorklistSources.h"
#include "foundation/CEntity.h"
#include "sysutil/sysutil.h"

namespace {

std::shared_ptr<CTolvaneWorklistProvider>& tolvaneWorklistProviderInstance()
{
    static std::shared_ptr<CTolvaneWorklistProvider> instance;
    return instance;
}

const bool tolvaneWorklistProviderRegistered = (RegisterWorklistSource(
                                                    2,
                                                    []() -> std::shared_ptr<IWorklistProvider> {
                                                        return GetTolvaneWorklistProvider();
                                                    },
                                                    &ReleaseTolvaneWorklistProvider),
                                                true);

} // namespace

bool IsTolvaneEnabled()
{
    return sysutil::GetProfileIntW(Patient::kSettingsSection, L"EnableTolvane", 0) != 0 ||
           sysutil::GetProfileIntW(Patient::kSettingsSection, L"EnableExamSharing", 0) != 0;
}

std::shared_ptr<CTolvaneWorklistProvider> GetTolvaneWorklistProvider()
{
    (void)tolvaneWorklistProviderRegistered;
    std::shared_ptr<CTolvaneWorklistProvider>& instance = tolvaneWorklistProviderInstance();
    if (!instance) {
        instance = std::make_shared<CTolvaneWorklistProvider>();
        instance->Refresh();
    }
    return instance;
}

void ReleaseTolvaneWorklistProvider()
{
    tolvaneWorklistProviderInstance().reset();
}

CTolvaneWorklistProvider::CTolvaneWorklistProvider()
    : CWorklistTableProvider(std::make_unique<CTolvaneWorklistLUT>())
{
}

void CTolvaneWorklistProvider::Refresh()
{
    if (table().Create())
        table().Open(IndexStatement{L"SELECT * FROM TolvaneWorklist_Index", {}}, CPatientLUT::kAsyncOptions);
}

int CTolvaneWorklistProvider::Query(const CEntity& query)
{
    Refresh();
    const IndexStatement statement = SearchStatement(query);
    if (statement == table().GetSource())
        return 1;
    table().Create();
    return table().Open(statement, CPatientLUT::kAsyncOptions);
}
