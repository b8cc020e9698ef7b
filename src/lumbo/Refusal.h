#pragma once

#include "sysutil/kvzLogger.h"

namespace lumbo {

// A call refused: its reason logged as an error, naming the export; gives
// the export's failure value, 0.
template <typename... Args>
int Refuse(const char* exportName, const wchar_t* format, Args... args)
{
    kvzLogger::kvzLogHelper(__FILE__, exportName, __LINE__, kvzLogger::LOG_ERROR, 0)(format, args...);
    return 0;
}

} // namespace lumbo
