#pragma once

#include <string>

class IndexDatabase;

// The error lines of the index tables.

// "Patient Module COM Error" with the code, its meaning, the source and the
// description, at the error level.
void PrintComError(unsigned code, const std::wstring& meaning, const std::wstring& source,
                   const std::wstring& description);
// "Error number: %x\t%s" for the connection's last failure; nothing for a
// null connection or one without a failure.
void PrintProviderError(const IndexDatabase* connection);
// The whole report of a failed database operation of a table: the first
// line under the table's source file and the operation, with the code in
// decimal or (the worklist tables) in eight hexadecimal digits, then the
// two above.
void PrintIndexFailure(const char* function, const IndexDatabase* connection, bool hexCode = false);

// "<what> called from thread %d" at the information level, with the calling
// thread's id.
void LogCallingThread(const char* file, const char* function, int line, const wchar_t* format);
