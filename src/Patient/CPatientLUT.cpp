#include "Patient/CPatientLUT.h"

#include "Patient/Patient.h"
#include "Patient/PatientErrors.h"
#include "Patient/PatientFolders.h"
#include "foundation/CEntity.h"
#include "foundation/CSyncedFileAdmin.h"
#include "foundation/CriticalSectionLock.h"
#include "foundation/osUtils.h"
#include "foundation/strUtil.h"
#include "platform/FileName.h"

#include <array>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const wchar_t* kCreatePatientTable =
    L"CREATE TABLE Patient_Index(pid VARCHAR(255) NOT NULL,lname VARCHAR(255),fname VARCHAR(255),"
    L"mname VARCHAR(255),dob DATE,sex CHAR(1),insurance VARCHAR(255),studydate DATETIME,"
    L"source VARCHAR(255) NOT NULL,lastexamtype VARCHAR(255) NOT NULL);";

// Jet's "WITH PRIMARY" has no SQLite form: the unique index on pid keeps
// the key unique all the same.
constexpr std::array<const wchar_t*, 10> kPatientIndexes = {
    L"CREATE UNIQUE INDEX i_pid ON Patient_Index (pid)",
    L"CREATE INDEX i_lname ON Patient_Index (lname)",
    L"CREATE INDEX i_fname ON Patient_Index (fname)",
    L"CREATE INDEX i_mname ON Patient_Index (mname)",
    L"CREATE INDEX i_dob ON Patient_Index (dob)",
    L"CREATE INDEX i_sex ON Patient_Index (sex)",
    L"CREATE INDEX i_insurance ON Patient_Index (insurance)",
    L"CREATE INDEX i_studydate ON Patient_Index (studydate)",
    L"CREATE INDEX i_lastexamtype ON Patient_Index (lastexamtype)",
    L"CREATE UNIQUE INDEX i_source ON Patient_Index (source)",
};

void removeIndexFile(const std::wstring& path)
{
    std::error_code error;
    fs::remove(platform::toPath(path), error);
    fs::remove(platform::toPath(path + L"-journal"), error);
}

} // namespace

std::shared_ptr<CPatientLUT> CPatientLUT::m_instance;

std::shared_ptr<CPatientLUT> CPatientLUT::getInstance()
{
    if (!m_instance) {
        m_instance.reset(new CPatientLUT());
        m_instance->Create();
    }
    return m_instance;
}

std::unique_ptr<CPatientLUT> CPatientLUT::newInstance(const std::wstring& folder)
{
    std::unique_ptr<CPatientLUT> table(new CPatientLUT());
    if (!folder.empty())
        table->SetPatientPath(folder);
    table->Create();
    return table;
}

void CPatientLUT::destroyInstance()
{
    m_instance.reset();
}

CPatientLUT::~CPatientLUT()
{
    Close();
}

void CPatientLUT::SetPatientPath(const std::wstring& folder)
{
    m_exportFolder = strUtil::cleanFilePath(folder + L"/");
}

std::wstring CPatientLUT::GetDatabasePath() const
{
    if (!m_exportFolder.empty())
        return m_exportFolder + L"ExportIndex.mdb";
    return Patient::GetPatientPath() + L"index.mdb";
}

bool CPatientLUT::ConnectDB()
{
    Close();
    const std::wstring path = GetDatabasePath();
    const auto access = CSyncedFileAdmin::GetAccess(path);
    CriticalSectionLock lock(*access);
    auto connection = std::make_unique<IndexDatabase>();
    if (!connection->open(path, false)) {
        // A damaged file, or one of another format, is thrown away.
        removeIndexFile(path);
        osUtils::CreateDirectoryW(m_exportFolder.empty() ? Patient::GetPatientPath() : m_exportFolder);
        if (!connection->open(path, true)) {
            PrintIndexFailure(__func__, connection.get());
            return false;
        }
    }
    m_connection = std::move(connection);
    m_recordset = std::make_unique<IndexRecordset>();
    AttachEvents();
    return true;
}

bool CPatientLUT::Create()
{
    if (!ConnectDB())
        return false;
    // The table is there already: nothing to build.
    if (!m_connection->execute(kCreatePatientTable))
        return true;
    if (!ExecuteInOrder(kPatientIndexes, __func__))
        return false;
    if (m_exportFolder.empty()) {
        if (!m_connection->execute(L"DELETE FROM Patient_Index")) {
            PrintIndexFailure(__func__, m_connection.get());
            return false;
        }
        rebuildFromFolders();
    }
    return true;
}

bool CPatientLUT::ExecuteInOrder(std::span<const wchar_t* const> statements, const char* function, bool hexCode)
{
    for (const wchar_t* statement : statements)
        if (!m_connection || !m_connection->execute(statement)) {
            PrintIndexFailure(function, m_connection.get(), hexCode);
            return false;
        }
    return true;
}

void CPatientLUT::rebuildFromFolders()
{
    std::error_code error;
    const fs::path root = platform::toPath(Patient::GetPatientPath());
    for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_directory(error) || it->path().filename() == ".~default")
            continue;
        const std::wstring file = platform::fromPath(it->path() / "patient.xml");
        const CEntity patient(file.c_str(), 0);
        if (patient.IsValid())
            AddRecord(patient, patient, L"", true);
    }
}

void CPatientLUT::Close()
{
    if (m_recordset) {
        if (m_sink)
            m_sink->Unadvise();
        m_recordset->Close();
        m_sink.reset();
        m_recordset.reset();
    }
    if (m_connection) {
        m_connection->close();
        m_connection.reset();
    }
}

int CPatientLUT::AttachEvents()
{
    if (m_sink || !m_recordset)
        return 0;
    auto sink = std::make_unique<CRstEvent>(this);
    if (!sink->Advise(*m_recordset)) {
        // Without its notices the table is of no use until it connects again.
        m_recordset.reset();
        return 0;
    }
    m_sink = std::move(sink);
    return 1;
}

int CPatientLUT::Open(const IndexStatement& statement, int options)
{
    if (!m_recordset) {
        PrintIndexFailure(__func__, m_connection.get());
        return 0;
    }
    if (m_sink) {
        m_sink->Unadvise();
        m_sink.reset();
    }
    const int state = m_recordset->GetState();
    if (state == IndexRecordset::adStateOpen)
        m_recordset->Close();
    NotifyConsumers(state == IndexRecordset::adStateExecuting ? 0 : -1);
    // A statement still running is left to finish; the new one is not run.
    if (m_recordset->GetState() == IndexRecordset::adStateClosed && AttachEvents() &&
        m_recordset->Open(GetDatabasePath(), statement) && (options & kAsyncExecute) == 0)
        m_recordset->Wait();
    return IsValid();
}

IndexStatement CPatientLUT::GetSource() const
{
    return m_recordset ? m_recordset->GetSource() : IndexStatement{};
}

int CPatientLUT::SQL(const IndexStatement& statement)
{
    if (!m_connection || !m_connection->execute(statement)) {
        PrintIndexFailure(__func__, m_connection.get());
        return 0;
    }
    return 1;
}

bool CPatientLUT::AddRecord(const CEntity& patient, const CEntity& study, const std::wstring& source, bool update)
{
    if (!patient.IsValid())
        return false;
    const std::wstring pid = patient.GetValueString(L"MasterID");
    // A MasterID that names no patient folder would have the row stand for
    // the root or one of its own entries.
    if (!IsPatientFolderName(SanitizeFolderName(pid)))
        return false;
    if (!m_connection) {
        PrintIndexFailure(__func__, nullptr);
        return false;
    }
    const IndexValue lname = patient.GetValueString(L"LastName", L"");
    const IndexValue fname = patient.GetValueString(L"FirstName", L"");
    const IndexValue mname = patient.GetValueString(L"MiddleName", L"");
    const IndexValue dob = patient.GetValueDateTime(L"DOB");
    const IndexValue sex = patient.GetValueString(L"Sex", L"");
    const IndexValue insurance = patient.GetValueString(L"InsuranceNumber", L"");
    const IndexValue studyDate = study.GetValueDateTime(L"time");
    const IndexValue examType = study.GetValueString(L"exam_type", L"");
    const std::wstring path = source.empty() ? patient.GetPath() : source;

    const IndexStatement insert{
        L"INSERT INTO Patient_Index (pid,lname,fname,mname,dob,sex,insurance,studydate,source,lastexamtype) "
        L"VALUES (?,?,?,?,?,?,?,?,?,?)",
        {pid, lname, fname, mname, dob, sex, insurance, studyDate, path, examType}};
    if (m_connection->execute(insert))
        return true;
    if (!update)
        return false;
    const IndexStatement rewrite{L"UPDATE Patient_Index SET lname=?,fname=?,mname=?,dob=?,sex=?,insurance=?,"
                                 L"studydate=?,lastexamtype=? WHERE pid=?",
                                 {lname, fname, mname, dob, sex, insurance, studyDate, examType, pid}};
    if (!m_connection->execute(rewrite)) {
        PrintIndexFailure(__func__, m_connection.get());
        return false;
    }
    return true;
}
