#include "Patient/CStudyLUT.h"

#include "Patient/PatientErrors.h"
#include "Patient/PatientFolders.h"
#include "foundation/CEntity.h"
#include "foundation/CSyncedFileAdmin.h"
#include "foundation/CriticalSectionLock.h"
#include "platform/CString.h"

#include <array>

namespace {

constexpr const wchar_t* kCreateStudyTable =
    L"CREATE TABLE Study_Index(sid VARCHAR(255) NOT NULL,pid VARCHAR(255) NOT NULL,accession VARCHAR(255),"
    L"exam_type VARCHAR(255) NOT NULL,studytime DATE,operatorid VARCHAR(255),status VARCHAR(15));";

// Jet's "WITH PRIMARY" has no SQLite form: the unique index keeps the key.
constexpr const wchar_t* kStudyKeyIndex = L"CREATE UNIQUE INDEX i_sid2 ON Study_Index (pid, sid, exam_type)";

constexpr std::array<const wchar_t*, 5> kStudyIndexes = {
    kStudyKeyIndex,
    L"CREATE INDEX i_accession ON Study_Index (accession)",
    L"CREATE INDEX i_studytime ON Study_Index (studytime)",
    L"CREATE INDEX i_opid ON Study_Index (operatorid)",
    L"CREATE INDEX i_status ON Study_Index (status)",
};

} // namespace

std::shared_ptr<CStudyLUT> CStudyLUT::m_studyInstance;

std::shared_ptr<CStudyLUT> CStudyLUT::getInstance()
{
    if (!m_studyInstance) {
        m_studyInstance.reset(new CStudyLUT());
        m_studyInstance->Create();
    }
    return m_studyInstance;
}

std::unique_ptr<CStudyLUT> CStudyLUT::newInstance(const std::wstring& folder)
{
    std::unique_ptr<CStudyLUT> table(new CStudyLUT());
    if (!folder.empty())
        table->SetPatientPath(folder);
    table->Create();
    return table;
}

void CStudyLUT::destroyInstance()
{
    m_studyInstance.reset();
}

bool CStudyLUT::Create()
{
    // The whole creation or migration under the file's lock, shared with
    // every other table of the file.
    const auto access = CSyncedFileAdmin::GetAccess(GetDatabasePath());
    CriticalSectionLock lock(*access);
    if (!ConnectDB())
        return false;
    IndexDatabase* db = connection();
    if (!db->execute(kCreateStudyTable)) {
        migrate();
        return true;
    }
    ExecuteInOrder(kStudyIndexes, __func__);
    return true;
}

void CStudyLUT::migrate()
{
    IndexDatabase* db = connection();
    // SQLite adds one column a statement: both or neither.
    db->execute(L"BEGIN");
    const bool added = db->execute(L"ALTER TABLE Study_Index ADD operatorid VARCHAR(255)") &&
                       db->execute(L"ALTER TABLE Study_Index ADD status VARCHAR(15)");
    db->execute(added ? L"COMMIT" : L"ROLLBACK");
    if (added && db->execute(L"CREATE INDEX i_status ON Study_Index (status)"))
        db->execute(L"CREATE INDEX i_opid ON Study_Index (operatorid)");
    if (!db->execute(L"Update Study_Index set exam_type = 'Generic' Where exam_type Is NULL;"))
        return;
    if (!db->execute(L"Update Study_Index set exam_type = 'Generic' Where exam_type = '';"))
        return;
    db->execute(L"DROP INDEX IF EXISTS i_sid");
    if (!db->execute(kStudyKeyIndex))
        return;
    db->execute(L"DROP INDEX IF EXISTS i_exam_type");
}

bool CStudyLUT::AddRecord(const CEntity& patient, const CEntity& study, const std::wstring& sidText, bool update)
{
    if (!patient.IsValid() || !study.IsValid())
        return false;
    IndexDatabase* db = connection();
    if (!db) {
        PrintIndexFailure(__func__, nullptr);
        return false;
    }
    const COleDateTime time = study.GetValueDateTime(L"time");
    std::wstring examType = study.GetValueString(L"exam_type", L"");
    const std::wstring sid = sidText.empty() ? StudyID(time, examType) : sidText;
    examType = CString(examType.c_str()).TrimLeft().str();
    if (examType.empty())
        examType = L"Generic";
    const std::wstring operatorId = CString(study.GetValueString(L"operator_id", L"").c_str()).TrimLeft().str();
    const IndexValue pid = patient.GetValueString(L"MasterID", L"");
    const IndexValue accession = study.GetValueString(L"AccessionID", L"");
    const IndexValue status = study.GetValueString(L"status", L"");
    // An operator left blank stays NULL.
    const IndexValue operatorValue = operatorId.empty() ? IndexValue() : IndexValue(operatorId);

    const IndexStatement insert{
        L"INSERT INTO Study_Index (sid,pid,accession,exam_type,operatorid,status,studytime) VALUES (?,?,?,?,?,?,?)",
        {sid, pid, accession, examType, operatorValue, status, time}};
    if (db->execute(insert))
        return true;
    if (!update)
        return false;
    IndexStatement rewrite{L"UPDATE Study_Index SET accession=?,status=?,studytime=?", {accession, status, time}};
    if (!operatorId.empty()) {
        rewrite.text += L",operatorid=?";
        rewrite.parameters.push_back(operatorValue);
    }
    rewrite.text += L" WHERE sid=? AND pid=? AND exam_type=?";
    rewrite.parameters.insert(rewrite.parameters.end(), {sid, pid, examType});
    if (!db->execute(rewrite)) {
        PrintIndexFailure(__func__, db);
        return false;
    }
    return true;
}

bool CStudyLUT::SetStatus(const std::wstring& sid, const std::wstring& pid, const std::wstring& examType,
                          const std::wstring& requiredStatus, const std::wstring& newStatus)
{
    IndexDatabase* db = connection();
    IndexStatement statement{L"UPDATE Study_Index SET status=? WHERE sid=? AND pid=? AND exam_type=?",
                             {newStatus, sid, pid, examType}};
    if (!requiredStatus.empty()) {
        statement.text += L" AND status=?";
        statement.parameters.emplace_back(requiredStatus);
    }
    if (!db || !db->execute(statement)) {
        PrintIndexFailure(__func__, db);
        return false;
    }
    return db->changes() > 0;
}

void CStudyLUT::Requiry()
{
    const IndexStatement source = GetSource();
    if (!source.empty())
        Open(source, kAsyncOptions);
}

bool CStudyLUT::DeleteStudy(const std::wstring& sid, const std::wstring& pid, const std::wstring& examType)
{
    return SQL(IndexStatement{L"DELETE FROM Study_Index WHERE sid=? AND pid=? AND exam_type=?", {sid, pid, examType}});
}

bool CStudyLUT::DeletePatient(const std::wstring& pid)
{
    return SQL(IndexStatement{L"DELETE FROM Study_Index WHERE pid=?", {pid}});
}
