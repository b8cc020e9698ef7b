#include "Patient/CWorklistLUT.h"

#include "Patient/Patient.h"
#include "Patient/PatientErrors.h"
#include "Patient/PatientFolders.h"
#include "commonui/utilsOrvena.h"
#include "foundation/CEntity.h"
#include "foundation/CSyncedFileAdmin.h"
#include "foundation/CriticalSectionLock.h"
#include "foundation/osUtils.h"

#include <array>
#include <vector>

namespace {

constexpr const wchar_t* kCreateWorklistTable =
    L"CREATE TABLE Worklist_Index(pid VARCHAR(255) NOT NULL,accession VARCHAR(255),lname VARCHAR(255),"
    L"fname VARCHAR(255),exam_type VARCHAR(255),studytime DATE,instanceid VARCHAR(255) NOT NULL,"
    L"proc_description VARCHAR(255));";

constexpr std::array<const wchar_t*, 9> kWorklistTable = {
    kCreateWorklistTable,
    L"CREATE INDEX i_wl_pid ON Worklist_Index (pid)",
    L"CREATE INDEX i_wl_accession ON Worklist_Index (accession)",
    L"CREATE INDEX i_wl_lname ON Worklist_Index (lname)",
    L"CREATE INDEX i_wl_fname ON Worklist_Index (fname)",
    L"CREATE INDEX i_wl_exam_type ON Worklist_Index (exam_type)",
    L"CREATE INDEX i_wl_studytime ON Worklist_Index (studytime)",
    L"CREATE INDEX i_wl_instanceid ON Worklist_Index (instanceid)",
    L"CREATE INDEX i_wl_procdesc ON Worklist_Index (proc_description)",
};

constexpr int kWorklistColumns = 8;
constexpr int kWorklistInstanceColumn = 6;

// SQLite keeps no creation date of a table: the day each table was made is
// kept here.
constexpr const wchar_t* kTableDays =
    L"CREATE TABLE IF NOT EXISTS Table_Created(name VARCHAR(255) PRIMARY KEY, created DATE)";

std::wstring worklistToday()
{
    return IndexDatabase::dateText(COleDateTime::GetCurrentTime());
}

} // namespace

std::wstring CWorklistLUT::GetWorklistFolder()
{
    return Patient::GetPatientPath() + L".worklist_lut";
}

std::wstring CWorklistLUT::GetItemFolder(const std::wstring& instanceId)
{
    const std::wstring name = SanitizeFolderName(instanceId);
    return IsPatientFolderName(name) ? GetWorklistFolder() + L"/" + name : std::wstring();
}

bool CWorklistLUT::isTodaysTable()
{
    IndexDatabase* db = connection();
    std::vector<std::wstring> names;
    int columns = 0;
    db->query(IndexStatement{L"PRAGMA table_info(Worklist_Index)", {}}, names, [&columns](std::vector<IndexValue>&&) {
        ++columns;
        return true;
    });
    if (columns == 0)
        return false;
    std::wstring created;
    db->query(IndexStatement{L"SELECT created FROM Table_Created WHERE name='Worklist_Index'", {}}, names,
              [&created](std::vector<IndexValue>&& row) {
                  created = IndexDatabase::dateText(row.at(0).date());
                  return false;
              });
    return columns == kWorklistColumns && created == worklistToday();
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
    db->execute(L"DROP TABLE IF EXISTS Worklist_Index");
    utilsOrvena::RemoveDirectoryW(GetWorklistFolder().c_str(), 1);
    osUtils::CreateDirectoryW(GetWorklistFolder());
    if (!ExecuteInOrder(kWorklistTable, __func__))
        return true;
    if (!db->execute(IndexStatement{L"INSERT OR REPLACE INTO Table_Created (name, created) VALUES ('Worklist_Index', ?)",
                                    {COleDateTime::GetCurrentTime()}}))
        PrintIndexFailure(__func__, db);
    return true;
}

bool CWorklistLUT::AddRecord(const CEntity& patient, const CEntity& study)
{
    if (!patient.IsValid() || !study.IsValid())
        return false;
    IndexDatabase* db = connection();
    const std::wstring instanceId = Patient::GenerateGuidID();
    const std::wstring folder = GetItemFolder(instanceId);
    if (!db || folder.empty()) {
        PrintIndexFailure(__func__, db);
        return false;
    }
    osUtils::CreateDirectoryW(folder);
    CEntity patientCopy = patient;
    CEntity studyCopy = study;
    patientCopy.Save((folder + L"/_patient.xml").c_str());
    studyCopy.Save((folder + L"/_study.xml").c_str());
    const IndexStatement insert{
        L"INSERT INTO Worklist_Index (pid,accession,lname,fname,exam_type,studytime,instanceid,proc_description) "
        L"VALUES (?,?,?,?,?,?,?,?)",
        {patient.GetValueString(L"MasterID", L""), study.GetValueString(L"AccessionID", L""),
         patient.GetValueString(L"LastName", L""), patient.GetValueString(L"FirstName", L""),
         study.GetValueString(L"Description", L""), study.GetValueDateTime(L"scheduled_procedure_step_start"),
         instanceId, study.GetValueString(L"scheduled_procedure_description", L"")}};
    if (!db->execute(insert)) {
        PrintIndexFailure(__func__, db);
        return false;
    }
    return true;
}

void CWorklistLUT::DeleteAll()
{
    utilsOrvena::RemoveDirectoryW(GetWorklistFolder().c_str(), 1);
    SQL(IndexStatement{L"DELETE FROM Worklist_Index", {}});
}

void CWorklistLUT::FillRecords(int row, CEntity& patient, CEntity& study, int) const
{
    const std::wstring folder = GetItemFolder(GetValue(row, IndexValue(int32_t{kWorklistInstanceColumn})).text());
    if (folder.empty())
        return;
    patient.Load((folder + L"/_patient.xml").c_str(), 0);
    study.Load((folder + L"/_study.xml").c_str(), 0);
}
