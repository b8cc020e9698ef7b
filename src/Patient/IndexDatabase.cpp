/*
 * Wraps one SQLite connection and converts between its column types and IndexValue. Every
 * statement, including those of execute and the check in open, goes through query, which prepares,
 * binds, steps and hands out rows. Failures are copied into m_lastError and m_lastMessage, which
 * stay until the next failure, so they mean something only after a call returned false.
 */
#include "Patient/IndexDatabase.h"

#include "platform/Utf8.h"
#include "platform/WideFormat.h"

#include <sqlite3.h>

#include <cstring>
#include <memory>

namespace {

// Finalizes a statement on each way out of query, early returns included.
struct StatementCloser {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementCloser>;

// Compares four letters without regard to case, so "DATETIME" matches as well. SQLite declares no
// type for the result of an expression; the null then means plain text.
bool isDateColumn(const char* declared)
{
    return declared && (strncasecmp(declared, "DATE", 4) == 0);
}

IndexValue columnValue(sqlite3_stmt* statement, int column)
{
    // The type is asked before the text is read, because reading a value as text may convert it
    // and leave its type undefined.
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return IndexValue(static_cast<int32_t>(sqlite3_column_int(statement, column)));
    default:
        break;
    }
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    const std::wstring text = platform::fromUtf8(bytes ? bytes : "");
    if (isDateColumn(sqlite3_column_decltype(statement, column))) {
        COleDateTime date;
        // A date column whose text does not parse falls through and keeps its text.
        if (date.ParseDateTime(text))
            return IndexValue(date);
    }
    return IndexValue(text);
}

int bindValue(sqlite3_stmt* statement, int index, const IndexValue& value)
{
    switch (value.kind()) {
    case IndexValue::Kind::Empty:
        return sqlite3_bind_null(statement, index);
    case IndexValue::Kind::Integer:
        return sqlite3_bind_int(statement, index, value.integer());
    case IndexValue::Kind::Date: {
        const std::string text = platform::toUtf8(IndexDatabase::dateText(value.date()));
        // SQLITE_TRANSIENT makes SQLite copy the bytes; the local string is gone by the time the
        // statement is stepped.
        return sqlite3_bind_text(statement, index, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    case IndexValue::Kind::Text:
        break;
    }
    const std::string text = platform::toUtf8(value.text());
    return sqlite3_bind_text(statement, index, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

} // namespace

IndexDatabase::~IndexDatabase()
{
    close();
}

bool IndexDatabase::open(const std::wstring& path, bool create, bool readOnly)
{
    close();
    int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    // readOnly wins over create: with both set, a missing file is not made.
    if (create && !readOnly)
        flags |= SQLITE_OPEN_CREATE;
    // SQLite then does no locking for this connection, so callers must keep it to one thread at a
    // time.
    flags |= SQLITE_OPEN_NOMUTEX;
    const int opened = sqlite3_open_v2(platform::toUtf8(path).c_str(), &m_db, flags, nullptr);
    if (opened != SQLITE_OK) {
        // Has to run before close, as the message is read from the handle. SQLite usually gives a
        // handle even when opening failed, and that one needs closing too.
        fail();
        close();
        return false;
    }
    // A locked file is retried for up to 5000 ms before a statement fails as busy.
    sqlite3_busy_timeout(m_db, 5000);
    // SQLite reads a file lazily: a file of another format shows only here.
    if (!execute(L"SELECT count(*) FROM sqlite_master")) {
        close();
        return false;
    }
    return true;
}

void IndexDatabase::close()
{
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

// Copies the error at once, since a later call on the connection replaces it. The constant false
// lets callers write "return fail()".
bool IndexDatabase::fail()
{
    m_lastError = m_db ? sqlite3_extended_errcode(m_db) : SQLITE_MISUSE;
    m_lastMessage = m_db ? platform::fromUtf8(sqlite3_errmsg(m_db)) : L"no database is open";
    return false;
}

int IndexDatabase::changes() const
{
    return m_db ? sqlite3_changes(m_db) : 0;
}

bool IndexDatabase::lastWasConstraint() const
{
    // An extended code keeps its primary code in the low eight bits: 1555, a duplicate primary
    // key, is 6 * 256 + 19, and 19 is SQLITE_CONSTRAINT.
    return (m_lastError & 0xff) == SQLITE_CONSTRAINT;
}

bool IndexDatabase::execute(const IndexStatement& statement)
{
    std::vector<std::wstring> names;
    // Answering true for each row makes query step to the end, so the statement runs in full.
    return query(statement, names, [](std::vector<IndexValue>&&) { return true; });
}

bool IndexDatabase::query(const IndexStatement& statement, std::vector<std::wstring>& names, const RowHandler& onRow)
{
    if (!m_db)
        return fail();
    const std::string text = platform::toUtf8(statement.text);
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(m_db, text.c_str(), static_cast<int>(text.size()), &raw, &tail) != SQLITE_OK)
        return fail();
    StatementHandle prepared(raw);
    if (!prepared)
        return true; // an empty text
    // One text is one statement, as the index has always run them: a text
    // that goes on with another runs nothing.
    if (tail && *tail) {
        // Preparing the tail tells a real second statement from mere spaces or comments: "SELECT
        // 1; " leaves a null statement and goes on, "SELECT 1; SELECT 2" is refused before
        // anything ran.
        sqlite3_stmt* rest = nullptr;
        const int parsed =
            sqlite3_prepare_v2(m_db, tail, static_cast<int>(text.size() - (tail - text.c_str())), &rest, nullptr);
        StatementHandle following(rest);
        if (parsed != SQLITE_OK || following) {
            m_lastError = SQLITE_MISUSE;
            m_lastMessage = L"the text holds more than one statement";
            return false;
        }
    }
    // Checked here because SQLite would quietly treat an unbound parameter as NULL.
    if (sqlite3_bind_parameter_count(raw) != static_cast<int>(statement.parameters.size())) {
        m_lastError = SQLITE_RANGE;
        m_lastMessage = L"the statement's parameters do not match its values";
        return false;
    }
    // SQLite numbers parameters from 1, so parameters[0] is bound at index 1.
    for (std::size_t i = 0; i < statement.parameters.size(); ++i)
        if (bindValue(raw, static_cast<int>(i) + 1, statement.parameters[i]) != SQLITE_OK)
            return fail();
    const int columns = sqlite3_column_count(raw);
    // Filled before the first step, so a handler can read the names during its first row and a
    // result without rows still has them.
    names.clear();
    for (int c = 0; c < columns; ++c) {
        const char* name = sqlite3_column_name(raw, c);
        names.push_back(platform::fromUtf8(name ? name : ""));
    }
    for (;;) {
        const int stepped = sqlite3_step(raw);
        if (stepped == SQLITE_DONE)
            return true;
        if (stepped != SQLITE_ROW)
            return fail();
        std::vector<IndexValue> row;
        row.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c)
            row.push_back(columnValue(raw, c));
        // A handler that stops early counts as success; a caller that needs to tell the two apart
        // must remember it itself, as IndexRecordset does with m_stop.
        if (!onRow(std::move(row)))
            return true;
    }
}

// Zero padding gives each part a fixed width, so for four-digit years text order is date order: 5
// March 2024 becomes "2024-03-05". The time of day is dropped.
std::wstring IndexDatabase::dateText(const COleDateTime& date)
{
    if (date.GetStatus() != COleDateTime::valid)
        return L"1899-12-30";
    return platform::wformat(L"%04d-%02d-%02d", date.GetYear(), date.GetMonth(), date.GetDay());
}
