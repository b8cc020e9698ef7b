#include "Patient/PatientErrors.h"

#include "platform/ThreadId.h"

#include "Patient/IndexDatabase.h"
#include "platform/Utf8.h"
#include "sysutil/kvzLogger.h"

#include <sqlite3.h>

namespace {

constexpr const char* kTableSource = "src/Patient/PatientLUT";

} // namespace

void PrintComError(unsigned code, const std::wstring& meaning, const std::wstring& source,
                   const std::wstring& description)
{
    kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_ERROR, 0)(
        L"Patient Module COM Error\n\tCode = %08lx\n\tCode meaning = %s\n\tSource = %s\n\tDescription = %s",
        static_cast<unsigned long>(code), meaning.c_str(), source.c_str(), description.c_str());
}

void PrintProviderError(const IndexDatabase* connection)
{
    if (!connection || connection->lastError() == 0)
        return;
    kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_ERROR, 0)(
        L"Error number: %x\t%s", static_cast<unsigned>(connection->lastError()), connection->lastMessage().c_str());
}

void PrintIndexFailure(const char* function, const IndexDatabase* connection, bool hexCode)
{
    const int code = connection ? connection->lastError() : SQLITE_MISUSE;
    if (hexCode)
        kvzLogger::kvzLogHelper(kTableSource, function, __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"_com_error::Error: %08lx", static_cast<unsigned long>(static_cast<unsigned>(code)));
    else
        kvzLogger::kvzLogHelper(kTableSource, function, __LINE__, kvzLogger::LOG_ERROR, 0)(L"_com_error::Error: %d",
                                                                                            code);
    PrintProviderError(connection);
    const std::wstring description = connection ? connection->lastMessage() : L"no database is open";
    PrintComError(static_cast<unsigned>(code), platform::fromUtf8(sqlite3_errstr(code)), L"SQLite", description);
}

void LogCallingThread(const char* file, const char* function, int line, const wchar_t* format)
{
    kvzLogger::kvzLogHelper(file, function, line, kvzLogger::LOG_INFO, 0)(
        format, static_cast<int>(platform::CurrentThreadId()));
}
