#include "Patient/CZentroaProvider.h"

#include "Patient/CZentroaDb.h"
#include "Patient/Patient.h"
#include "Patient/WorklistSources.h"
#include "foundation/CEntity.h"
#include "sysutil/sysutil.h"

#include <array>

namespace {

struct ZentroaColumn {
    const wchar_t* name;
    const wchar_t* field;
};

constexpr std::array<ZentroaColumn, 6> kZentroaColumns = {{{L"pid", L"patientID"},
                                                           {L"accession", L"studyReference"},
                                                           {L"lname", L"lastName"},
                                                           {L"fname", L"firstName"},
                                                           {L"exam_type", L"examRegion"},
                                                           {L"studytime", L"visitDate"}}};

constexpr const wchar_t* kZentroaEveryEntry =
    L"SELECT wl.studyReference, wl.examRegion, wl.patientNumber, wl.visitDate, pt.patientID, pt.lastName, "
    L"pt.firstName, pt.address1, pt.phoneHome, pt.sex, pt.birthDate, pt.nPregnancies, pt.nBirths, "
    L"pt.nSpontaneousAbortions FROM patients pt, workList wl WHERE wl.patientNumber=pt.patientNumber";

constexpr const wchar_t* kZentroaScheduledEntries =
    L"SELECT DISTINCT wl.studyReference, wl.examRegion, wl.patientNumber, wl.visitDate, pt.patientID, "
    L"pt.lastName, pt.firstName, pt.address1, pt.phoneHome, pt.sex, pt.birthDate, pt.nPregnancies, pt.nBirths, "
    L"pt.nSpontaneousAbortions FROM patients pt, workList wl LEFT JOIN studies sd ON "
    L"wl.studyReference=sd.studyReference WHERE wl.patientNumber=pt.patientNumber AND (sd.status=0 OR "
    L"sd.studyReference IS NULL)";

IndexValue zentroaCell(const platform::OdbcValue& value)
{
    switch (value.kind()) {
    case platform::OdbcValue::Kind::Integer:
        return IndexValue(static_cast<int32_t>(value.integer()));
    case platform::OdbcValue::Kind::Date:
        return IndexValue(value.date());
    case platform::OdbcValue::Kind::Null:
        return {};
    default:
        return IndexValue(value.text());
    }
}

const bool zentroaProviderRegistered = (RegisterWorklistSource(
                                            1,
                                            []() -> std::shared_ptr<IWorklistProvider> {
                                                return CZentroaProvider::getInstance();
                                            },
                                            &CZentroaProvider::destroyInstance),
                                        true);

} // namespace

std::shared_ptr<CZentroaProvider> CZentroaProvider::m_instance;

std::shared_ptr<CZentroaProvider> CZentroaProvider::getInstance()
{
    (void)zentroaProviderRegistered;
    if (!m_instance) {
        m_instance = std::make_shared<CZentroaProvider>();
        m_instance->Refresh();
    }
    return m_instance;
}

void CZentroaProvider::destroyInstance()
{
    m_instance.reset();
}

CZentroaProvider::~CZentroaProvider()
{
    // The provider's query is the current PACS query: it goes with it.
    if (m_query)
        CZentroaDb::ReleaseShared();
}

void CZentroaProvider::reopen(const std::wstring& statement)
{
    CZentroaDb::ReleaseShared();
    m_query = CZentroaDb::GetShared({statement, {}}, platform::OdbcRecordset::kReadOnly);
    NotifyConsumers(-1);
}

void CZentroaProvider::Refresh()
{
    const bool everyEntry = sysutil::GetProfileIntW(Patient::kSettingsSection, L"ShowScheduledOnly", 1) != 0;
    reopen(everyEntry ? kZentroaEveryEntry : kZentroaScheduledEntries);
}

int CZentroaProvider::Sort(int column, int ascending)
{
    if (!m_query)
        return false;
    const std::wstring field = GetFieldName(static_cast<unsigned>(column));
    // A column that names no field would leave a statement the database
    // refuses, and the list empty.
    if (field.empty())
        return true;
    std::wstring statement = m_query->GetSource().text;
    const auto at = statement.find(L"ORDER BY");
    if (at != std::wstring::npos)
        statement.erase(at);
    statement += L" ORDER BY " + field + (ascending ? L" ASC" : L" DESC");
    reopen(statement);
    return m_query != nullptr;
}

int CZentroaProvider::Find(int column, const std::wstring& text, int)
{
    const std::wstring field = GetFieldName(static_cast<unsigned>(column));
    if (!m_query || field.empty())
        return -1;
    const ZentroaCriteria criteria{field, ZentroaCriteria::kLike, text};
    if (m_query->Find(criteria, true) || m_query->Find(criteria, false))
        return m_query->GetCurrentRecord();
    return -1;
}

int CZentroaProvider::GetCount() const
{
    return m_query ? m_query->GetCount() : 0;
}

IndexValue CZentroaProvider::GetValue(int row, const IndexValue& column) const
{
    if (!m_query || column.isEmpty())
        return {};
    const int number = column.kind() == IndexValue::Kind::Text ? GetFieldOrdinal(column.text()) : column.integer();
    if (number < 0 || number >= static_cast<int>(kZentroaColumns.size()))
        return {};
    m_query->MoveTo(row);
    return zentroaCell(m_query->GetValue(kZentroaColumns[static_cast<std::size_t>(number)].field));
}

void CZentroaProvider::FillRecords(int row, CEntity& patient, CEntity& study, int) const
{
    if (!m_query || !m_query->MoveTo(row))
        return;
    m_query->FillPatient(patient);
    m_query->FillStudy(study);
}

std::wstring CZentroaProvider::GetFieldName(unsigned column) const
{
    return column < kZentroaColumns.size() ? kZentroaColumns[column].field : std::wstring();
}

int CZentroaProvider::GetFieldOrdinal(const std::wstring& name) const
{
    for (std::size_t i = 0; i < kZentroaColumns.size(); ++i)
        if (name == kZentroaColumns[i].name)
            return static_cast<int>(i);
    return -1;
}

int CZentroaProvider::Query(const CEntity& query)
{
    Refresh();
    const int column = query.GetValueInt(L"sortbycol", -1);
    if (column != -1)
        Sort(column, query.GetValueInt(L"sortasc", 1));
    return 1;
}

void CZentroaProvider::OnStudyEnded(const CEntity& patient, const CEntity& study)
{
    const platform::OdbcStatement select{L"SELECT * FROM studies WHERE patientID=? AND studyReference=?",
                                         {patient.GetValueString(L"MasterID", L""),
                                          study.GetValueString(L"AccessionID", L"")}};
    std::unique_ptr<CZentroaDb> performed =
        CZentroaDb::OpenStandalone(select, platform::OdbcRecordset::kPessimistic);
    if (!performed || performed->GetCount() < 1 || !performed->MoveFirst())
        return;
    performed->SetStatus(1);
    performed->Update();
}
