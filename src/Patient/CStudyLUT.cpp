#include "Patient/CStudyLUT.h"

#include "Patient/Patient.h"
#include "Patient/PatientErrors.h"
#include "Patient/PatientFolders.h"
#include "foundation/CEntity.h"
#include "foundation/CSyncedFileAdmin.h"
#include "foundation/CriticalSectionLock.h"
#include "platform/FileName.h"

#include <array>
#include <filesystem>
#include <system_error>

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
    if (!ExecuteInOrder(kStudyIndexes, __func__))
        return true;
    // Only the main index reflects the patient folders; an export table
    // starts empty.
    if (GetPatientPath().empty()) {
        if (!SQL(IndexStatement{L"DELETE FROM Study_Index", {}}))
            return true;
        rebuildStudies();
    }
    return true;
}

void CStudyLUT::rebuildStudies()
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path root = platform::toPath(Patient::GetPatientPath());
    for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        std::error_code kindError;
        if (!it->is_directory(kindError) || it->path().filename() == ".~default")
            continue;
        const CEntity patient(platform::fromPath(it->path() / "patient.xml").c_str(), 0);
        COleDateTime latest; // day zero
        std::wstring latestExamType;
        std::error_code studyError;
        for (fs::directory_iterator study(it->path(), studyError), last; !studyError && study != last;
             study.increment(studyError)) {
            if (!study->is_directory(kindError))
                continue;
            const CEntity record(platform::fromPath(study->path() / "study.xml").c_str(), 0);
            const COleDateTime time = record.GetValueDateTime(L"time");
            if (time.GetStatus() == COleDateTime::valid && time > latest) {
                latest = time;
                latestExamType = record.GetValueString(L"exam_type", L"");
            }
            AddRecord(patient, record, L"", true);
        }
        // The patient list shows each patient's latest study. A failure
        // here leaves the other patients' studies to be indexed all the
        // same: the table is filled from the folders only once.
        const IndexStatement summary{L"UPDATE Patient_Index SET studydate=?, lastexamtype=? WHERE pid=?",
                                     {latest, latestExamType, patient.GetValueString(L"ID", L"")}};
        if (!connection()->execute(summary))
            PrintIndexFailure(__func__, connection());
    }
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

