#pragma once

#include "platform/DateTime.h"
#include "platform/odbc/OdbcRecordset.h"

#include <memory>
#include <string>

class CEntity;

// A condition that Find searches the rows for: the field begins with the
// text (ignoring case), equals the value, or is a date on or after it.
struct ZentroaCriteria {
    enum Match { kLike, kEquals, kOnOrAfter };
    std::wstring field;
    Match match = kLike;
    platform::OdbcValue value;
};

// One result set on the external PACS and practice database: a MySQL or
// MariaDB server (through the ODBC driver registered as "MySQL ODBC 3.51
// Driver") or an Access file (through the MDB tools driver, read only),
// chosen by the Settings\Patient values. It reads and writes the fields the
// worklist uses. Besides the objects their owners hold there is one current
// PACS query, through which the worklist list reads. GUI thread only.
class CZentroaDb {
public:
    static constexpr const wchar_t* kDefaultDatabase = L"zentroaData";

    virtual ~CZentroaDb();
    CZentroaDb(const CZentroaDb&) = delete;
    CZentroaDb& operator=(const CZentroaDb&) = delete;

    // The current query, made anew on the statement (a previous one still
    // there is released first); null, with no current query, when it cannot
    // connect.
    static CZentroaDb* OpenShared(const platform::OdbcStatement& statement, int lockType);
    // A query of the caller's own, always on the database "zentroaData";
    // null when it cannot connect.
    static std::unique_ptr<CZentroaDb> OpenStandalone(const platform::OdbcStatement& statement, int lockType);
    // The current query (re-queried when it is not open), else OpenShared.
    static CZentroaDb* GetShared(const platform::OdbcStatement& statement, int lockType);
    static void ReleaseShared();
    static bool IsEnabled();

    // The connection text of the settings' variant; every value braced, so
    // that none can add a keyword of its own.
    static std::wstring ConnectionText(const std::wstring& database, const std::wstring& host,
                                       const std::wstring& port, const std::wstring& user,
                                       const std::wstring& password);
    // The password, kept protected at rest (a value in the clear is read as
    // it is); false when it cannot be protected.
    static std::wstring GetPassword();
    static bool SetPassword(const std::wstring& password);

    bool Connect(const std::wstring& database, const std::wstring& host, const std::wstring& port,
                 const std::wstring& user, const std::wstring& password);

    void Close();
    bool IsOpen() const;
    bool IsBOF() const;
    bool IsEOF() const;
    bool IsEmpty() const;
    int GetCount() const;
    int GetCurrentRecord() const;
    bool MoveTo(int row);
    bool MoveFirst();
    bool MoveNext();
    platform::OdbcStatement GetSource() const { return m_statement; }
    bool Requery();

    bool Find(const ZentroaCriteria& criteria, bool fromFirst);
    // This client-side result set has no index to seek: a plain Find.
    bool FindByField(const ZentroaCriteria& criteria, bool fromFirst);
    bool FindByFirstName(const std::wstring& name, bool fromFirst);
    bool FindByLastName(const std::wstring& name, bool fromFirst);
    bool FindByPatientID(const std::wstring& id, bool fromFirst);
    bool FindByStudyReference(const std::wstring& reference, bool fromFirst);
    bool FindByPatientNumber(int number, bool fromFirst);
    bool FindByVisitDate(const COleDateTime& date, bool fromFirst);

    // Fields of the current row, their empty value when null or missing.
    std::wstring GetText(const std::wstring& field) const;
    // patientID without the characters a folder name cannot hold.
    std::wstring GetPatientID() const;
    int GetInt(const std::wstring& field) const;
    short GetShort(const std::wstring& field) const;
    COleDateTime GetDate(const std::wstring& field) const;
    // The first character of sex; 0 when there is none.
    wchar_t GetSex() const;
    platform::OdbcValue GetValue(const std::wstring& field) const;

    bool SetInt(const std::wstring& field, int value);
    bool SetStatus(int value) { return SetInt(L"status", value); }
    bool SetStudyNumber(int value) { return SetInt(L"studyNumber", value); }
    bool Update();

    void FillPatient(CEntity& patient) const;
    void FillStudy(CEntity& study) const;

private:
    CZentroaDb(const platform::OdbcStatement& statement, int lockType);
    // Reads the settings and connects on the database.
    bool open(const std::wstring& database);
    bool search(const ZentroaCriteria& criteria, int from);

    static CZentroaDb* m_shared;

    std::unique_ptr<platform::OdbcRecordset> m_recordset;
    int m_lockType = platform::OdbcRecordset::kReadOnly;
    platform::OdbcStatement m_statement;
};
