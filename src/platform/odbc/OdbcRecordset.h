#pragma once

#include "platform/odbc/OdbcValue.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

// A client-side result set over ODBC: the statement runs on a connection the
// result set opens itself from a connection text, every row is read into
// memory, and counting, positioning and searching happen there. The current
// row can be changed and written back by its key (the table's primary key
// when the result set holds it, else every original value); a write that
// would change other than exactly one row is rolled back and fails.
// One thread at a time.
class OdbcRecordset {
public:
    enum LockType { kReadOnly = 1, kPessimistic = 2 };

    OdbcRecordset();
    ~OdbcRecordset();
    OdbcRecordset(const OdbcRecordset&) = delete;
    OdbcRecordset& operator=(const OdbcRecordset&) = delete;

    // Connects, runs the statement and reads its rows; false, with the
    // result set closed, on any failure. The position is the first row.
    bool Open(const OdbcStatement& statement, const std::wstring& connection, int lockType);
    // Runs the last statement again on the same connection.
    bool Requery();
    void Close();
    bool IsOpen() const;

    int GetRecordCount() const;
    // From 0; -1 off the rows (before the first or past the last).
    int GetPosition() const { return m_position; }
    // Positions outside the rows put the cursor past the last (EOF), or
    // before the first for -1 (BOF).
    void SetPosition(int row);
    bool IsBOF() const;
    bool IsEOF() const;

    std::vector<std::wstring> FieldNames() const { return m_names; }
    int FieldIndex(const std::wstring& name) const;
    // The current row's value of the field; null off the rows or for a field
    // the result set lacks.
    OdbcValue GetValue(const std::wstring& field) const;
    // Changes the current row's field in memory; false off the rows, for a
    // read-only result set or an unknown field.
    bool SetValue(const std::wstring& field, const OdbcValue& value);
    // Writes the changed fields of the current row; true when none changed.
    bool Update();

    // The last failure's diagnostic text, for tests; never holds the
    // connection text.
    std::wstring LastError() const { return m_lastError; }

private:
    struct Handles;

    bool fetchRows();
    void forgetRows();
    bool loadKey();
    OdbcStatement updateStatement(std::vector<std::size_t>& changed) const;

    std::unique_ptr<Handles> m_handles;
    OdbcStatement m_source;
    int m_lockType = kReadOnly;
    std::vector<std::wstring> m_names;
    std::wstring m_table;
    std::vector<std::size_t> m_keyColumns;
    std::vector<std::vector<OdbcValue>> m_rows;
    std::vector<std::vector<OdbcValue>> m_original;
    int m_position = -1;
    std::wstring m_lastError;
};

} // namespace platform
