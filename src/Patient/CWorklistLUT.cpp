#include "Patient/CWorklistLUT.h"

#include "Patient/Patient.h"
#include "Patient/PatientErrors.h"
#include "Patient/PatientFolders.h"
#include "commonui/utilsOrvena.h"
#include "foundation/CEntity.h"
#include "foundation/CSyncedFileAdmin.h"
#include "foundation/CriticalSectionLock.h"
#include "foundation/osUtils.h"
#include "foundation/strUtil.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr int kWorklistColumns = 8;
constexpr int kWorklistInstanceColumn = 6;

constexpr std::array<const wchar_t*, 8> kWorklistColumnNames = {
    L"pid", L"accession", L"lname", L"fname", L"exam_type", L"studytime", L"instanceid", L"proc_description"};

// Index name and column of each of the table's indexes.
constexpr std::array<std::pair<const wchar_t*, const wchar_t*>, 8> kWorklistIndexes = {{
    {L"pid", L"pid"},
    {L"accession", L"accession"},
    {L"lname", L"lname"},
    {L"fname", L"fname"},
    {L"exam_type", L"exam_type"},
    {L"studytime", L"studytime"},
    {L"instanceid", L"instanceid"},
    {L"procdesc", L"proc_description"},
}};

// SQLite keeps no creation date of a table: the day each table was made is
// kept here.
constexpr const wchar_t* kTableDays =
    L"CREATE TABLE IF NOT EXISTS Table_Created(name VARCHAR(255) PRIMARY KEY, created DATE)";

std::wstring worklistToday()
{
    return IndexDatabase::dateText(COleDateTime::GetCurrentTime());
}

} // namespace

CWorklistLUT::CWorklistLUT() : CWorklistLUT(L"Worklist_Index", L".worklist_lut", L"i_wl_") {}

CWorklistLUT::CWorklistLUT(std::wstring table, std::wstring folder, std::wstring indexPrefix)
    : m_table(std::move(table)), m_folder(std::move(folder)), m_indexPrefix(std::move(indexPrefix))
{
}

std::wstring CWorklistLUT::GetWorklistFolder() const
{
    return Patient::GetPatientPath() + m_folder;
}

std::wstring CWorklistLUT::GetItemFolder(const std::wstring& instanceId) const
{
    const std::wstring name = SanitizeFolderName(instanceId);
    return IsPatientFolderName(name) ? GetWorklistFolder() + L"/" + name : std::wstring();
}

bool CWorklistLUT::IsTableColumn(const std::wstring& name) const
{
    return std::find(kWorklistColumnNames.begin(), kWorklistColumnNames.end(), name) != kWorklistColumnNames.end();
}

bool CWorklistLUT::isTodaysTable()
{
    IndexDatabase* db = connection();
    std::vector<std::wstring> names;
    int columns = 0;
    db->query(IndexStatement{L"SELECT name FROM pragma_table_info(?)", {m_table}}, names,
              [&columns](std::vector<IndexValue>&&) {
                  ++columns;
                  return true;
              });
    if (columns == 0)
        return false;
    std::wstring created;
    db->query(IndexStatement{L"SELECT created FROM Table_Created WHERE name=?", {m_table}}, names,
              [&created](std::vector<IndexValue>&& row) {
                  created = IndexDatabase::dateText(row.at(0).date());
                  return false;
              });
    return columns == kWorklistColumns && created == worklistToday();
}

void CWorklistLUT::removeItemFolders() const
{
    utilsOrvena::RemoveDirectoryW(strUtil::cleanFilePath(GetWorklistFolder()).c_str(), 1);
}

bool CWorklistLUT::Create()
{
    const auto access = CSyncedFileAdmin::GetAccess(GetDatabasePath());
    CriticalSectionLock lock(*access);
    if (!ConnectDB())
        return false;
    IndexDatabase* db = connection();
    db->execute(kTableDays);
    if (isTodaysTable())
        return true;
    // Yesterday's copy, or one of another layout, goes with its records.
    db->execute((L"DROP TABLE IF EXISTS " + m_table).c_str());
    removeItemFolders();
    osUtils::CreateDirectoryW(GetWorklistFolder());
    std::vector<std::wstring> statements{
        L"CREATE TABLE " + m_table +
        L"(pid VARCHAR(255) NOT NULL,accession VARCHAR(255),lname VARCHAR(255),fname VARCHAR(255),"
        L"exam_type VARCHAR(255),studytime DATE,instanceid VARCHAR(255) NOT NULL,proc_description VARCHAR(255));"};
    for (const auto& [index, column] : kWorklistIndexes)
        statements.push_back(L"CREATE INDEX " + m_indexPrefix + index + L" ON " + m_table + L" (" + column + L")");
    std::vector<const wchar_t*> texts;
    for (const std::wstring& statement : statements)
        texts.push_back(statement.c_str());
    if (!ExecuteInOrder(texts, __func__, true))
        return true;
    if (!db->execute(IndexStatement{L"INSERT OR REPLACE INTO Table_Created (name, created) VALUES (?, ?)",
                                    {m_table, COleDateTime::GetCurrentTime()}}))
        PrintIndexFailure(__func__, db, true);
    return true;
}

std::vector<IndexValue> CWorklistLUT::RowValues(const CEntity& patient, const CEntity& study) const
{
    return {patient.GetValueString(L"MasterID", L""),
            study.GetValueString(L"AccessionID", L""),
            patient.GetValueString(L"LastName", L""),
            patient.GetValueString(L"FirstName", L""),
            study.GetValueString(L"Description", L""),
            study.GetValueDateTime(L"scheduled_procedure_step_start"),
            study.GetValueString(L"scheduled_procedure_description", L"")};
}

bool CWorklistLUT::AddRecord(const CEntity& patient, const CEntity& study)
{
    if (!patient.IsValid() || !study.IsValid())
        return false;
    IndexDatabase* db = connection();
    const std::wstring instanceId = Patient::GenerateGuidID();
    const std::wstring folder = GetItemFolder(instanceId);
    if (!db || folder.empty()) {
        PrintIndexFailure(__func__, db, true);
        return false;
    }
    osUtils::CreateDirectoryW(folder);
    CEntity patientCopy = patient;
    CEntity studyCopy = study;
    patientCopy.Save((folder + L"/_patient.xml").c_str());
    studyCopy.Save((folder + L"/_study.xml").c_str());
    std::vector<IndexValue> values = RowValues(patient, study);
    values.insert(values.begin() + kWorklistInstanceColumn, IndexValue(instanceId));
    const IndexStatement insert{L"INSERT INTO " + m_table +
                                    L" (pid,accession,lname,fname,exam_type,studytime,instanceid,proc_description) "
                                    L"VALUES (?,?,?,?,?,?,?,?)",
                                std::move(values)};
    if (!db->execute(insert)) {
        PrintIndexFailure(__func__, db, true);
        return false;
    }
    return true;
}

void CWorklistLUT::DeleteAll()
{
    removeItemFolders();
    IndexDatabase* db = connection();
    if (!db || !db->execute((L"DELETE FROM " + m_table).c_str()))
        PrintIndexFailure(__func__, db, true);
}

void CWorklistLUT::FillRecords(int row, CEntity& patient, CEntity& study, int) const
{
    const std::wstring folder = GetItemFolder(GetValue(row, IndexValue(int32_t{kWorklistInstanceColumn})).text());
    if (folder.empty())
        return;
    patient.Load((folder + L"/_patient.xml").c_str(), 0);
    study.Load((folder + L"/_study.xml").c_str(), 0);
}
