#include "Patient/CDicomWorklistProvider.h"

#include "Patient/WorklistSources.h"
#include "foundation/CEntity.h"

namespace {

std::shared_ptr<CDicomWorklistProvider>& dicomWorklistProviderInstance()
{
    static std::shared_ptr<CDicomWorklistProvider> instance;
    return instance;
}

const bool dicomWorklistProviderRegistered = (RegisterWorklistSource(
                                                  0,
                                                  []() -> std::shared_ptr<IWorklistProvider> {
                                                      return GetDicomWorklistProvider();
                                                  },
                                                  &ReleaseDicomWorklistProvider),
                                              true);

} // namespace

std::shared_ptr<CDicomWorklistProvider> GetDicomWorklistProvider()
{
    (void)dicomWorklistProviderRegistered;
    std::shared_ptr<CDicomWorklistProvider>& instance = dicomWorklistProviderInstance();
    if (!instance) {
        instance = std::make_shared<CDicomWorklistProvider>();
        instance->Refresh();
    }
    return instance;
}

void ReleaseDicomWorklistProvider()
{
    dicomWorklistProviderInstance().reset();
}

CDicomWorklistProvider::CDicomWorklistProvider() : CWorklistTableProvider(std::make_unique<CWorklistLUT>()) {}

int CDicomWorklistProvider::reopen(const IndexStatement& statement)
{
    table().Create();
    return table().Open(statement, CPatientLUT::kAsyncOptions);
}

IndexStatement CDicomWorklistProvider::CurrentStatement() const
{
    IndexStatement statement = table().GetSource();
    if (statement.empty())
        statement = {L"SELECT * FROM Worklist_Index", {}};
    return statement;
}

void CDicomWorklistProvider::Refresh()
{
    // Reconnecting makes a new result set: its statement is taken first.
    reopen(CurrentStatement());
}

int CDicomWorklistProvider::Query(const CEntity& query)
{
    const IndexStatement statement = SearchStatement(query);
    if (statement == table().GetSource())
        return 1;
    return reopen(statement);
}
