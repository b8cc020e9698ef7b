#include "platform/odbc/OdbcRecordset.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>
#include <cwctype>

namespace platform {

namespace {

std::vector<SQLWCHAR> odbcWide(const std::wstring& text)
{
    std::vector<SQLWCHAR> out;
    out.reserve(text.size() + 1);
    for (wchar_t c : text) {
        const auto code = static_cast<uint32_t>(c);
        if (code >= 0x10000) {
            out.push_back(static_cast<SQLWCHAR>(0xD800 + ((code - 0x10000) >> 10)));
            out.push_back(static_cast<SQLWCHAR>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<SQLWCHAR>(code));
        }
    }
    out.push_back(0);
    return out;
}

std::wstring odbcNarrowWide(const SQLWCHAR* text, std::size_t length)
{
    std::wstring out;
    for (std::size_t i = 0; i < length; ++i) {
        const uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            out += static_cast<wchar_t>(0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else {
            out += static_cast<wchar_t>(c);
        }
    }
    return out;
}

bool odbcOk(SQLRETURN result)
{
    return result == SQL_SUCCESS || result == SQL_SUCCESS_WITH_INFO;
}

std::wstring odbcDiagnostic(SQLSMALLINT type, SQLHANDLE handle)
{
    std::wstring text;
    SQLWCHAR state[6] = {};
    SQLWCHAR message[512] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    for (SQLSMALLINT record = 1;
         odbcOk(SQLGetDiagRecW(type, handle, record, state, &native, message, 512, &length)); ++record) {
        text += odbcNarrowWide(state, 5) + L" " +
                odbcNarrowWide(message, static_cast<std::size_t>(std::clamp<SQLSMALLINT>(length, 0, 511))) + L"\n";
    }
    return text;
}

bool odbcIsIntegerType(SQLSMALLINT type)
{
    return type == SQL_INTEGER || type == SQL_SMALLINT || type == SQL_TINYINT || type == SQL_BIGINT ||
           type == SQL_BIT;
}

bool odbcIsRealType(SQLSMALLINT type)
{
    return type == SQL_REAL || type == SQL_FLOAT || type == SQL_DOUBLE || type == SQL_DECIMAL ||
           type == SQL_NUMERIC;
}

bool odbcIsDateType(SQLSMALLINT type)
{
    return type == SQL_TYPE_DATE || type == SQL_TYPE_TIMESTAMP || type == SQL_DATE || type == SQL_TIMESTAMP;
}

OdbcValue odbcReadCell(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT type)
{
    SQLLEN indicator = 0;
    if (odbcIsIntegerType(type)) {
        SQLBIGINT value = 0;
        if (!odbcOk(SQLGetData(statement, column, SQL_C_SBIGINT, &value, sizeof value, &indicator)) ||
            indicator == SQL_NULL_DATA)
            return {};
        return OdbcValue(static_cast<int64_t>(value));
    }
    if (odbcIsRealType(type)) {
        double value = 0;
        if (!odbcOk(SQLGetData(statement, column, SQL_C_DOUBLE, &value, sizeof value, &indicator)) ||
            indicator == SQL_NULL_DATA)
            return {};
        return OdbcValue(value);
    }
    if (odbcIsDateType(type)) {
        SQL_TIMESTAMP_STRUCT value{};
        if (!odbcOk(SQLGetData(statement, column, SQL_C_TYPE_TIMESTAMP, &value, sizeof value, &indicator)) ||
            indicator == SQL_NULL_DATA)
            return {};
        COleDateTime date;
        // A zero date ("0000-00-00") is no date.
        if (date.SetDateTime(value.year, value.month, value.day, value.hour, value.minute, value.second) != 0)
            return {};
        return OdbcValue(date);
    }
    // Texts come in pieces of the buffer's size.
    std::vector<SQLWCHAR> text;
    SQLWCHAR buffer[1024];
    for (;;) {
        const SQLRETURN result = SQLGetData(statement, column, SQL_C_WCHAR, buffer, sizeof buffer, &indicator);
        if (result == SQL_NO_DATA)
            break;
        if (!odbcOk(result) || indicator == SQL_NULL_DATA)
            return text.empty() ? OdbcValue() : OdbcValue(odbcNarrowWide(text.data(), text.size()));
        const std::size_t available = sizeof buffer / sizeof(SQLWCHAR) - 1;
        const std::size_t got = indicator == SQL_NO_TOTAL || indicator / SQLLEN(sizeof(SQLWCHAR)) > SQLLEN(available)
                                    ? available
                                    : static_cast<std::size_t>(indicator) / sizeof(SQLWCHAR);
        text.insert(text.end(), buffer, buffer + got);
        if (result == SQL_SUCCESS)
            break;
    }
    return OdbcValue(odbcNarrowWide(text.data(), text.size()));
}

} // namespace

struct OdbcRecordset::Handles {
    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;
    SQLHSTMT statement = SQL_NULL_HSTMT;

    ~Handles()
    {
        freeStatement();
        if (connection != SQL_NULL_HDBC) {
            SQLDisconnect(connection);
            SQLFreeHandle(SQL_HANDLE_DBC, connection);
        }
        if (environment != SQL_NULL_HENV)
            SQLFreeHandle(SQL_HANDLE_ENV, environment);
    }
    void freeStatement()
    {
        if (statement != SQL_NULL_HSTMT)
            SQLFreeHandle(SQL_HANDLE_STMT, statement);
        statement = SQL_NULL_HSTMT;
    }
    // Runs the statement with its parameters bound; the texts live in
    // storage until the statement is done with them.
    bool execute(const OdbcStatement& source, std::wstring& error);
};

bool OdbcRecordset::Handles::execute(const OdbcStatement& source, std::wstring& error)
{
    freeStatement();
    if (!odbcOk(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement))) {
        error = odbcDiagnostic(SQL_HANDLE_DBC, connection);
        return false;
    }
    std::vector<std::vector<SQLWCHAR>> texts;
    std::vector<SQLBIGINT> integers(source.parameters.size());
    std::vector<double> reals(source.parameters.size());
    std::vector<SQL_TIMESTAMP_STRUCT> dates(source.parameters.size());
    std::vector<SQLLEN> lengths(source.parameters.size());
    texts.reserve(source.parameters.size());
    for (std::size_t i = 0; i < source.parameters.size(); ++i) {
        const OdbcValue& value = source.parameters[i];
        const auto number = static_cast<SQLUSMALLINT>(i + 1);
        SQLRETURN result = SQL_ERROR;
        switch (value.kind()) {
        case OdbcValue::Kind::Null:
            lengths[i] = SQL_NULL_DATA;
            result = SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 1, 0, nullptr, 0,
                                      &lengths[i]);
            break;
        case OdbcValue::Kind::Integer:
            integers[i] = value.integer();
            result = SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0,
                                      &integers[i], 0, nullptr);
            break;
        case OdbcValue::Kind::Real:
            reals[i] = std::stod(value.text());
            result = SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &reals[i], 0,
                                      nullptr);
            break;
        case OdbcValue::Kind::Date: {
            const COleDateTime date = value.date();
            dates[i] = SQL_TIMESTAMP_STRUCT{static_cast<SQLSMALLINT>(date.GetYear()),
                                            static_cast<SQLUSMALLINT>(date.GetMonth()),
                                            static_cast<SQLUSMALLINT>(date.GetDay()),
                                            static_cast<SQLUSMALLINT>(date.GetHour()),
                                            static_cast<SQLUSMALLINT>(date.GetMinute()),
                                            static_cast<SQLUSMALLINT>(date.GetSecond()),
                                            0};
            result = SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 19,
                                      0, &dates[i], sizeof dates[i], nullptr);
            break;
        }
        case OdbcValue::Kind::Text: {
            texts.push_back(odbcWide(value.text()));
            std::vector<SQLWCHAR>& text = texts.back();
            lengths[i] = static_cast<SQLLEN>((text.size() - 1) * sizeof(SQLWCHAR));
            result = SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                      std::max<SQLULEN>(1, text.size() - 1), 0, text.data(),
                                      static_cast<SQLLEN>(text.size() * sizeof(SQLWCHAR)), &lengths[i]);
            break;
        }
        }
        if (!odbcOk(result)) {
            error = odbcDiagnostic(SQL_HANDLE_STMT, statement);
            return false;
        }
    }
    std::vector<SQLWCHAR> text = odbcWide(source.text);
    const SQLRETURN result = SQLExecDirectW(statement, text.data(), SQL_NTS);
    if (!odbcOk(result) && result != SQL_NO_DATA) {
        error = odbcDiagnostic(SQL_HANDLE_STMT, statement);
        return false;
    }
    return true;
}

OdbcRecordset::OdbcRecordset() = default;

OdbcRecordset::~OdbcRecordset()
{
    Close();
}

bool OdbcRecordset::Open(const OdbcStatement& statement, const std::wstring& connection, int lockType)
{
    Close();
    auto handles = std::make_unique<Handles>();
    if (!odbcOk(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handles->environment)) ||
        !odbcOk(SQLSetEnvAttr(handles->environment, SQL_ATTR_ODBC_VERSION,
                              reinterpret_cast<SQLPOINTER>(static_cast<intptr_t>(SQL_OV_ODBC3)), 0)) ||
        !odbcOk(SQLAllocHandle(SQL_HANDLE_DBC, handles->environment, &handles->connection))) {
        m_lastError = L"no ODBC environment";
        return false;
    }
    SQLSetConnectAttr(handles->connection, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(intptr_t{10}), 0);
    std::vector<SQLWCHAR> text = odbcWide(connection);
    SQLWCHAR completed[1024];
    SQLSMALLINT completedLength = 0;
    if (!odbcOk(SQLDriverConnectW(handles->connection, nullptr, text.data(), SQL_NTS, completed, 1024,
                                  &completedLength, SQL_DRIVER_NOPROMPT))) {
        m_lastError = odbcDiagnostic(SQL_HANDLE_DBC, handles->connection);
        return false;
    }
    std::fill(text.begin(), text.end(), SQLWCHAR{0});
    std::fill(std::begin(completed), std::end(completed), SQLWCHAR{0});
    m_handles = std::move(handles);
    m_source = statement;
    m_lockType = lockType;
    if (!Requery()) {
        const std::wstring error = m_lastError;
        Close();
        m_lastError = error;
        return false;
    }
    return true;
}

bool OdbcRecordset::Requery()
{
    if (!m_handles)
        return false;
    forgetRows();
    if (!m_handles->execute(m_source, m_lastError) || !fetchRows())
        return false;
    m_original = m_rows;
    m_position = m_rows.empty() ? -1 : 0;
    return true;
}

bool OdbcRecordset::fetchRows()
{
    SQLHSTMT statement = m_handles->statement;
    SQLSMALLINT columns = 0;
    if (!odbcOk(SQLNumResultCols(statement, &columns)))
        return false;
    std::vector<SQLSMALLINT> types;
    for (SQLUSMALLINT i = 1; i <= columns; ++i) {
        SQLWCHAR name[256] = {};
        SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        if (!odbcOk(SQLDescribeColW(statement, i, name, 256, &nameLength, &type, &size, &digits, &nullable)))
            return false;
        m_names.push_back(odbcNarrowWide(name, static_cast<std::size_t>(std::clamp<SQLSMALLINT>(nameLength, 0, 255))));
        types.push_back(type);
        if (m_table.empty()) {
            SQLWCHAR table[256] = {};
            SQLSMALLINT tableLength = 0;
            if (odbcOk(SQLColAttributeW(statement, i, SQL_DESC_BASE_TABLE_NAME, table, sizeof table, &tableLength,
                                        nullptr)))
                m_table = odbcNarrowWide(table, std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(
                                                                          tableLength, 0)) / sizeof(SQLWCHAR),
                                                                      255));
        }
    }
    for (;;) {
        const SQLRETURN result = SQLFetch(statement);
        if (result == SQL_NO_DATA)
            break;
        if (!odbcOk(result)) {
            m_lastError = odbcDiagnostic(SQL_HANDLE_STMT, statement);
            return false;
        }
        std::vector<OdbcValue> row;
        for (SQLUSMALLINT i = 1; i <= columns; ++i)
            row.push_back(odbcReadCell(statement, i, types[i - 1]));
        m_rows.push_back(std::move(row));
    }
    m_handles->freeStatement();
    return true;
}

void OdbcRecordset::Close()
{
    m_handles.reset();
    forgetRows();
}

void OdbcRecordset::forgetRows()
{
    m_names.clear();
    m_rows.clear();
    m_original.clear();
    m_keyColumns.clear();
    m_table.clear();
    m_position = -1;
}

bool OdbcRecordset::IsOpen() const
{
    return m_handles != nullptr;
}

int OdbcRecordset::GetRecordCount() const
{
    return m_handles ? static_cast<int>(m_rows.size()) : -1;
}

void OdbcRecordset::SetPosition(int row)
{
    if (row < 0)
        m_position = -1;
    else
        m_position = std::min(row, static_cast<int>(m_rows.size()));
}

bool OdbcRecordset::IsBOF() const
{
    return !m_handles || m_rows.empty() || m_position < 0;
}

bool OdbcRecordset::IsEOF() const
{
    return !m_handles || m_rows.empty() || m_position >= static_cast<int>(m_rows.size());
}

int OdbcRecordset::FieldIndex(const std::wstring& name) const
{
    const auto it = std::find_if(m_names.begin(), m_names.end(), [&name](const std::wstring& field) {
        return field.size() == name.size() &&
               std::equal(field.begin(), field.end(), name.begin(),
                          [](wchar_t a, wchar_t b) { return std::towlower(a) == std::towlower(b); });
    });
    return it == m_names.end() ? -1 : static_cast<int>(it - m_names.begin());
}

OdbcValue OdbcRecordset::GetValue(const std::wstring& field) const
{
    const int column = FieldIndex(field);
    if (column < 0 || IsBOF() || IsEOF())
        return {};
    return m_rows[static_cast<std::size_t>(m_position)][static_cast<std::size_t>(column)];
}

bool OdbcRecordset::SetValue(const std::wstring& field, const OdbcValue& value)
{
    const int column = FieldIndex(field);
    if (column < 0 || IsBOF() || IsEOF() || m_lockType == kReadOnly)
        return false;
    m_rows[static_cast<std::size_t>(m_position)][static_cast<std::size_t>(column)] = value;
    return true;
}

bool OdbcRecordset::loadKey()
{
    if (!m_keyColumns.empty())
        return true;
    SQLHSTMT keys = SQL_NULL_HSTMT;
    if (m_table.empty() || !odbcOk(SQLAllocHandle(SQL_HANDLE_STMT, m_handles->connection, &keys)))
        return false;
    std::vector<SQLWCHAR> table = odbcWide(m_table);
    std::vector<std::size_t> found;
    bool whole = odbcOk(SQLPrimaryKeysW(keys, nullptr, 0, nullptr, 0, table.data(), SQL_NTS));
    while (whole && odbcOk(SQLFetch(keys))) {
        SQLWCHAR name[256] = {};
        SQLLEN length = 0;
        if (!odbcOk(SQLGetData(keys, 4, SQL_C_WCHAR, name, sizeof name, &length)) || length < 0)
            break;
        const int column = FieldIndex(odbcNarrowWide(
            name, std::min<std::size_t>(static_cast<std::size_t>(length) / sizeof(SQLWCHAR), 255)));
        // A key column the statement did not select cannot find the row.
        whole = column >= 0;
        if (whole)
            found.push_back(static_cast<std::size_t>(column));
    }
    SQLFreeHandle(SQL_HANDLE_STMT, keys);
    if (whole && !found.empty())
        m_keyColumns = std::move(found);
    return !m_keyColumns.empty();
}

OdbcStatement OdbcRecordset::updateStatement(std::vector<std::size_t>& changed) const
{
    SQLWCHAR quote[4] = {};
    SQLSMALLINT quoteLength = 0;
    SQLGetInfoW(m_handles->connection, SQL_IDENTIFIER_QUOTE_CHAR, quote, sizeof quote, &quoteLength);
    const std::wstring q = quote[0] == L' ' || quote[0] == 0 ? std::wstring() : std::wstring(1, quote[0]);
    const auto name = [&q](const std::wstring& identifier) { return q + identifier + q; };

    const auto position = static_cast<std::size_t>(m_position);
    const std::vector<OdbcValue>& now = m_rows[position];
    const std::vector<OdbcValue>& before = m_original[position];
    OdbcStatement update{L"UPDATE " + name(m_table) + L" SET ", {}};
    for (std::size_t column = 0; column < now.size(); ++column)
        if (!(now[column] == before[column])) {
            update.text += (changed.empty() ? L"" : L", ") + name(m_names[column]) + L"=?";
            update.parameters.push_back(now[column]);
            changed.push_back(column);
        }
    std::vector<std::size_t> keys = m_keyColumns;
    if (keys.empty())
        for (std::size_t column = 0; column < now.size(); ++column)
            keys.push_back(column);
    update.text += L" WHERE ";
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const OdbcValue& value = before[keys[i]];
        update.text += (i ? L" AND " : L"") + name(m_names[keys[i]]) + (value.isNull() ? L" IS NULL" : L"=?");
        if (!value.isNull())
            update.parameters.push_back(value);
    }
    return update;
}

bool OdbcRecordset::Update()
{
    if (!m_handles || IsBOF() || IsEOF() || m_lockType == kReadOnly || m_table.empty())
        return false;
    loadKey();
    std::vector<std::size_t> changed;
    const OdbcStatement update = updateStatement(changed);
    if (changed.empty())
        return true;
    SQLHDBC connection = m_handles->connection;
    SQLSetConnectAttr(connection, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
    bool done = m_handles->execute(update, m_lastError);
    SQLLEN rows = 0;
    done = done && odbcOk(SQLRowCount(m_handles->statement, &rows)) && rows == 1;
    m_handles->freeStatement();
    SQLEndTran(SQL_HANDLE_DBC, connection, done ? SQL_COMMIT : SQL_ROLLBACK);
    SQLSetConnectAttr(connection, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    const auto position = static_cast<std::size_t>(m_position);
    if (done)
        m_original[position] = m_rows[position];
    else
        m_rows[position] = m_original[position];
    return done;
}

} // namespace platform
