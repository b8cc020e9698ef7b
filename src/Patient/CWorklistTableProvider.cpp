#include "Patient/CWorklistTableProvider.h"

#include "Patient/IndexLike.h"
#include "foundation/CEntity.h"

CWorklistTableProvider::CWorklistTableProvider(std::unique_ptr<CWorklistLUT> table) : m_table(std::move(table))
{
    m_table->AddConsumer(this);
}

CWorklistTableProvider::~CWorklistTableProvider()
{
    m_table.reset();
}

IndexStatement CWorklistTableProvider::SearchStatement(const CEntity& query) const
{
    const std::wstring& name = m_table->TableName();
    IndexStatement statement{L"SELECT * FROM " + name + L" WHERE " + name + L".pid LIKE ? ESCAPE '\\'",
                             {IndexLikePrefix(query.GetValueString(L"pid", L""))}};
    for (const wchar_t* column : {L"lname", L"fname", L"accession"}) {
        const std::wstring text = query.GetValueString(column, L"");
        if (!text.empty())
            AddIndexLike(statement, (name + L"." + column).c_str(), text);
    }
    const int sortColumn = query.GetValueInt(L"sortbycol", -1);
    if (sortColumn >= 0) {
        const std::wstring field = m_table->GetFieldName(static_cast<unsigned>(sortColumn));
        if (!field.empty())
            statement.text += L" ORDER BY \"" + field + (query.GetValueInt(L"sortasc", 1) ? L"\" ASC" : L"\" DESC");
    }
    return statement;
}
