#include "Patient/CTolvaneWorklistProvider.h"

#include "Patient/IndexLike.h"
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

CTolvaneWorklistProvider::CTolvaneWorklistProvider() : m_table(std::make_unique<CTolvaneWorklistLUT>())
{
    m_table->AddConsumer(this);
}

CTolvaneWorklistProvider::~CTolvaneWorklistProvider()
{
    m_table.reset();
}

void CTolvaneWorklistProvider::Refresh()
{
    if (m_table->Create())
        m_table->Open(IndexStatement{L"SELECT * FROM TolvaneWorklist_Index", {}}, CPatientLUT::kAsyncOptions);
}

int CTolvaneWorklistProvider::Query(const CEntity& query)
{
    Refresh();
    IndexStatement statement{L"SELECT * FROM TolvaneWorklist_Index WHERE pid LIKE ? ESCAPE '\\'",
                             {IndexLikePrefix(query.GetValueString(L"pid", L""))}};
    for (const wchar_t* column : {L"lname", L"fname", L"accession"}) {
        const std::wstring text = query.GetValueString(column, L"");
        if (!text.empty())
            AddIndexLike(statement, column, text);
    }
    const int sortColumn = query.GetValueInt(L"sortbycol", -1);
    if (sortColumn >= 0) {
        const std::wstring name = m_table->GetFieldName(static_cast<unsigned>(sortColumn));
        if (!name.empty())
            statement.text += L" ORDER BY \"" + name + (query.GetValueInt(L"sortasc", 1) ? L"\" ASC" : L"\" DESC");
    }
    if (statement == m_table->GetSource())
        return 1;
    m_table->Create();
    return m_table->Open(statement, CPatientLUT::kAsyncOptions);
}
