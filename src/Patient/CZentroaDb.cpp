#include "Patient/CZentroaDb.h"

#include "Patient/Patient.h"
#include "Patient/TextPrefix.h"
#include "foundation/CEntity.h"
#include "platform/net/DataProtection.h"
#include "sysutil/sysutil.h"

CZentroaDb* CZentroaDb::m_shared = nullptr;

namespace {

std::wstring zentroaSetting(const wchar_t* name, const wchar_t* fallback = L"")
{
    return sysutil::GetProfileStringW(Patient::kSettingsSection, name, fallback);
}

// A value of a connection text in braces, its closing braces doubled: a
// ";" or "}" in it stays part of the value.
std::wstring zentroaBraced(const std::wstring& value)
{
    std::wstring braced = L"{";
    for (wchar_t c : value) {
        braced += c;
        if (c == L'}')
            braced += L'}';
    }
    return braced + L"}";
}

} // namespace

CZentroaDb::CZentroaDb(const platform::OdbcStatement& statement, int lockType)
    : m_recordset(std::make_unique<platform::OdbcRecordset>()), m_lockType(lockType), m_statement(statement)
{
}

CZentroaDb::~CZentroaDb()
{
    Close();
}

bool CZentroaDb::IsEnabled()
{
    return sysutil::GetProfileIntW(Patient::kSettingsSection, L"EnableZentroa", 0) != 0;
}

std::wstring CZentroaDb::GetPassword()
{
    return platform::DataProtection::unprotect(zentroaSetting(L"ZentroaPassword")).value_or(std::wstring());
}

bool CZentroaDb::SetPassword(const std::wstring& password)
{
    const auto stored = platform::DataProtection::protect(password);
    if (!stored)
        return false;
    sysutil::WriteProfileStringW(Patient::kSettingsSection, L"ZentroaPassword", stored->c_str());
    return true;
}

std::wstring CZentroaDb::ConnectionText(const std::wstring& database, const std::wstring& host,
                                        const std::wstring& port, const std::wstring& user,
                                        const std::wstring& password)
{
    if (sysutil::GetProfileIntW(Patient::kSettingsSection, L"UseAccessDbZentroa", 0) != 0)
        return L"DRIVER={MDBTools};DBQ=" + zentroaBraced(zentroaSetting(L"AccessDbZentroaPath")) + L";";
    return L"DRIVER={MySQL ODBC 3.51 Driver};SERVER=" + zentroaBraced(host) + L";DATABASE=" +
           zentroaBraced(database) + L";PORT=" + zentroaBraced(port) + L";UID=" + zentroaBraced(user) +
           L";PWD=" + zentroaBraced(password) + L";OPTION=35;DSN=";
}

bool CZentroaDb::Connect(const std::wstring& database, const std::wstring& host, const std::wstring& port,
                         const std::wstring& user, const std::wstring& password)
{
    if (!m_recordset)
        return false;
    return m_recordset->Open(m_statement, ConnectionText(database, host, port, user, password), m_lockType);
}

bool CZentroaDb::open(const std::wstring& database)
{
    return Connect(database, zentroaSetting(L"ZentroaHostName"), zentroaSetting(L"ZentroaPort"),
                   zentroaSetting(L"ZentroaUserName"), GetPassword());
}

CZentroaDb* CZentroaDb::OpenShared(const platform::OdbcStatement& statement, int lockType)
{
    // A current query not released would be lost with its connection.
    ReleaseShared();
    m_shared = new CZentroaDb(statement, lockType);
    if (!m_shared->open(zentroaSetting(L"ZentroaDbName", kDefaultDatabase)))
        ReleaseShared();
    return m_shared;
}

std::unique_ptr<CZentroaDb> CZentroaDb::OpenStandalone(const platform::OdbcStatement& statement, int lockType)
{
    std::unique_ptr<CZentroaDb> query(new CZentroaDb(statement, lockType));
    if (!query->open(kDefaultDatabase))
        query.reset();
    return query;
}

CZentroaDb* CZentroaDb::GetShared(const platform::OdbcStatement& statement, int lockType)
{
    if (!m_shared)
        return OpenShared(statement, lockType);
    if (!m_shared->IsOpen())
        m_shared->Requery();
    return m_shared;
}

void CZentroaDb::ReleaseShared()
{
    delete m_shared;
    m_shared = nullptr;
}

void CZentroaDb::Close()
{
    if (m_recordset)
        m_recordset->Close();
}

bool CZentroaDb::IsOpen() const
{
    return m_recordset && m_recordset->IsOpen();
}

bool CZentroaDb::IsBOF() const
{
    return !m_recordset || m_recordset->IsBOF();
}

bool CZentroaDb::IsEOF() const
{
    return !m_recordset || m_recordset->IsEOF();
}

bool CZentroaDb::IsEmpty() const
{
    return IsBOF() && IsEOF();
}

int CZentroaDb::GetCount() const
{
    return IsOpen() ? m_recordset->GetRecordCount() : 0;
}

int CZentroaDb::GetCurrentRecord() const
{
    return IsOpen() ? m_recordset->GetPosition() : -1;
}

bool CZentroaDb::MoveTo(int row)
{
    if (!IsOpen() || row < 0 || row >= GetCount())
        return false;
    m_recordset->SetPosition(row);
    return true;
}

bool CZentroaDb::MoveFirst()
{
    return MoveTo(0);
}

bool CZentroaDb::MoveNext()
{
    if (!IsOpen() || IsEOF())
        return false;
    m_recordset->SetPosition(m_recordset->GetPosition() + 1);
    return !IsEOF();
}

bool CZentroaDb::Requery()
{
    if (!m_recordset)
        return false;
    // A closed result set has no connection left to run the statement on.
    if (!m_recordset->IsOpen())
        return open(zentroaSetting(L"ZentroaDbName", kDefaultDatabase));
    return m_recordset->Requery();
}

bool CZentroaDb::search(const ZentroaCriteria& criteria, int from)
{
    for (int row = from; row < GetCount(); ++row) {
        m_recordset->SetPosition(row);
        const platform::OdbcValue value = m_recordset->GetValue(criteria.field);
        bool match = false;
        switch (criteria.match) {
        case ZentroaCriteria::kLike:
            match = !value.isNull() && TextBeginsWithIgnoringCase(value.text(), criteria.value.text());
            break;
        case ZentroaCriteria::kEquals:
            match = !value.isNull() && (value.kind() == platform::OdbcValue::Kind::Integer
                                            ? value.integer() == criteria.value.integer()
                                            : value.text() == criteria.value.text());
            break;
        case ZentroaCriteria::kOnOrAfter:
            match = value.date().GetStatus() == COleDateTime::valid && value.date() >= criteria.value.date();
            break;
        }
        if (match)
            return true;
    }
    m_recordset->SetPosition(GetCount());
    return false;
}

bool CZentroaDb::Find(const ZentroaCriteria& criteria, bool fromFirst)
{
    if (!IsOpen() || GetCount() <= 0)
        return false;
    if (fromFirst)
        return search(criteria, 0);
    return search(criteria, GetCurrentRecord() + 1);
}

bool CZentroaDb::FindByField(const ZentroaCriteria& criteria, bool fromFirst)
{
    return Find(criteria, fromFirst);
}

bool CZentroaDb::FindByFirstName(const std::wstring& name, bool fromFirst)
{
    return FindByField({L"firstName", ZentroaCriteria::kEquals, name}, fromFirst);
}

bool CZentroaDb::FindByLastName(const std::wstring& name, bool fromFirst)
{
    return FindByField({L"lastName", ZentroaCriteria::kEquals, name}, fromFirst);
}

bool CZentroaDb::FindByPatientID(const std::wstring& id, bool fromFirst)
{
    return FindByField({L"patientID", ZentroaCriteria::kEquals, id}, fromFirst);
}

bool CZentroaDb::FindByStudyReference(const std::wstring& reference, bool fromFirst)
{
    return FindByField({L"studyReference", ZentroaCriteria::kEquals, reference}, fromFirst);
}

bool CZentroaDb::FindByPatientNumber(int number, bool fromFirst)
{
    return FindByField({L"patientNumber", ZentroaCriteria::kEquals, number}, fromFirst);
}

bool CZentroaDb::FindByVisitDate(const COleDateTime& date, bool fromFirst)
{
    const COleDateTime midnight(date.GetYear(), date.GetMonth(), date.GetDay(), 0, 0, 0);
    return FindByField({L"visitDate", ZentroaCriteria::kOnOrAfter, midnight}, fromFirst);
}

platform::OdbcValue CZentroaDb::GetValue(const std::wstring& field) const
{
    return IsOpen() ? m_recordset->GetValue(field) : platform::OdbcValue();
}

std::wstring CZentroaDb::GetText(const std::wstring& field) const
{
    return GetValue(field).text();
}

std::wstring CZentroaDb::GetPatientID() const
{
    std::wstring id;
    for (wchar_t c : GetText(L"patientID")) {
        const bool removed = (c >= 1 && c <= 30) || std::wstring_view(L"<>:\"/\\|").find(c) != std::wstring_view::npos;
        if (!removed)
            id += c;
    }
    return id;
}

int CZentroaDb::GetInt(const std::wstring& field) const
{
    return static_cast<int>(GetValue(field).integer());
}

short CZentroaDb::GetShort(const std::wstring& field) const
{
    return static_cast<short>(GetValue(field).integer());
}

COleDateTime CZentroaDb::GetDate(const std::wstring& field) const
{
    return GetValue(field).date();
}

wchar_t CZentroaDb::GetSex() const
{
    const std::wstring sex = GetText(L"sex");
    return sex.empty() ? L'\0' : sex.front();
}

bool CZentroaDb::SetInt(const std::wstring& field, int value)
{
    return IsOpen() && m_recordset->SetValue(field, value);
}

bool CZentroaDb::Update()
{
    return IsOpen() && m_recordset->Update();
}

void CZentroaDb::FillPatient(CEntity& patient) const
{
    if (!patient.IsValid())
        patient = CEntity(L"patient");
    const std::wstring first = GetText(L"firstName");
    const std::wstring last = GetText(L"lastName");
    patient.SetValue(L"Name", CEntityValue(last + L", " + first));
    patient.SetValue(L"FirstName", CEntityValue(first));
    patient.SetValue(L"LastName", CEntityValue(last));
    patient.SetValueDateTime(L"DOB", GetDate(L"birthDate"), 1, 0, 1);
    patient.SetValue(L"MasterID", CEntityValue(GetPatientID()));
    const wchar_t sex = GetSex();
    patient.SetValue(L"Sex", CEntityValue(sex ? std::wstring(1, sex) : std::wstring()));
}

void CZentroaDb::FillStudy(CEntity& study) const
{
    if (!study.IsValid())
        study = CEntity(L"study");
    const std::wstring region = GetText(L"examRegion");
    study.SetValue(L"ExamRegion", CEntityValue(region));
    study.SetValue(L"Description", CEntityValue(region));
    study.SetValue(L"exam_type", CEntityValue(region));
    study.SetValue(L"AccessionID", CEntityValue(GetText(L"studyReference")));
    CEntity ob = study.GetValueEntity(L"ob_info", true);
    ob.SetValue(L"gravida", static_cast<int>(GetShort(L"nPregnancies")));
    ob.SetValue(L"para", static_cast<int>(GetShort(L"nBirths")));
    ob.SetValue(L"aborta", static_cast<int>(GetShort(L"nSpontaneousAbortions")));
}
