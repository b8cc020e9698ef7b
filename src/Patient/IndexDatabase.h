#pragma once

#include "Patient/IndexValue.h"

#include <functional>
#include <string>
#include <vector>

struct sqlite3;

// A statement of an index table with its parameter values: outside values
// never become part of the text.
struct IndexStatement {
    std::wstring text;
    std::vector<IndexValue> parameters;

    bool empty() const { return text.empty(); }
    bool operator==(const IndexStatement& other) const = default;
};

// One connection to an index file (SQLite). Dates are kept as ISO text
// ("1899-12-30" is the zero date) in columns declared DATE or DATETIME and
// read back as dates. One thread at a time per object.
class IndexDatabase {
public:
    IndexDatabase() = default;
    ~IndexDatabase();
    IndexDatabase(const IndexDatabase&) = delete;
    IndexDatabase& operator=(const IndexDatabase&) = delete;

    // Opens an existing file that reads as a database; with create, a missing
    // file is created. False, with nothing open, otherwise.
    bool open(const std::wstring& path, bool create, bool readOnly = false);
    void close();
    bool isOpen() const { return m_db != nullptr; }

    // Runs a statement and throws its rows away; false on failure.
    bool execute(const IndexStatement& statement);
    bool execute(const wchar_t* text) { return execute(IndexStatement{text, {}}); }

    // Runs a statement and hands each row to onRow (false stops); names gets
    // the column names before the first row. False on failure.
    using RowHandler = std::function<bool(std::vector<IndexValue>&& row)>;
    bool query(const IndexStatement& statement, std::vector<std::wstring>& names, const RowHandler& onRow);

    // The rows the last statement changed.
    int changes() const;

    // The last failure: SQLite's result code and message.
    int lastError() const { return m_lastError; }
    std::wstring lastMessage() const { return m_lastMessage; }
    // Whether the last failure was a broken constraint (a duplicate key).
    bool lastWasConstraint() const;

    // The text a date is stored as: "YYYY-MM-DD", the zero date for a date
    // that is not valid.
    static std::wstring dateText(const COleDateTime& date);

private:
    bool fail();

    sqlite3* m_db = nullptr;
    int m_lastError = 0;
    std::wstring m_lastMessage;
};
