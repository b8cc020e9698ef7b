#include "Patient/CDicomWorklistProvider.h"

#include "Patient/IndexLike.h"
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

CDicomWorklistProvider::CDicomWorklistProvider() : m_table(std::make_unique<CWorklistLUT>())
{
    m_table->AddConsumer(this);
}

CDicomWorklistProvider::~CDicomWorklistProvider()
{
    m_table.reset();
}

int CDicomWorklistProvider::reopen(const IndexStatement& statement)
{
    m_table->Create();
    return m_table->Open(statement, CPatientLUT::kAsyncOptions);
}

IndexStatement CDicomWorklistProvider::CurrentStatement() const
{
    IndexStatement statement = m_table->GetSource();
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
    IndexStatement statement{L"SELECT * FROM Worklist_Index WHERE Worklist_Index.pid LIKE ? ESCAPE '\\'",
                             {IndexLikePrefix(query.GetValueString(L"pid", L""))}};
    const struct {
        const wchar_t* key;
        const wchar_t* column;
    } filters[] = {{L"lname", L"Worklist_Index.lname"},
                   {L"fname", L"Worklist_Index.fname"},
                   {L"accession", L"Worklist_Index.accession"}};
    for (const auto& filter : filters) {
        const std::wstring text = query.GetValueString(filter.key, L"");
        if (!text.empty())
            AddIndexLike(statement, filter.column, text);
    }
    const int sortColumn = query.GetValueInt(L"sortbycol", -1);
    if (sortColumn >= 0) {
        const std::wstring name = m_table->GetFieldName(static_cast<unsigned>(sortColumn));
        if (!name.empty())
            statement.text += L" ORDER BY \"" + name + (query.GetValueInt(L"sortasc", 1) ? L"\" ASC" : L"\" DESC");
    }
    if (statement == m_table->GetSource())
        return 1;
    return reopen(statement);
}
