#pragma once

#include "sysutil/kvzLogger.h"

#include <initializer_list>

namespace lumbo {

// A call refused: its reason logged as an error, naming the export; gives
// the export's failure value, 0.
template <typename... Args>
int Refuse(const char* exportName, const wchar_t* format, Args... args)
{
    kvzLogger::kvzLogHelper(__FILE__, exportName, __LINE__, kvzLogger::LOG_ERROR, 0)(format, args...);
    return 0;
}

// True when every place the export writes to was given; else the call is
// refused, naming the places (as the export's arguments spell them).
inline bool OutPointersGiven(const char* exportName, const char* names, std::initializer_list<const void*> places)
{
    for (const void* place : places)
        if (!place) {
            Refuse(exportName, L"%S: no place was given to write to (a NULL among: %S)", exportName, names);
            return false;
        }
    return true;
}

} // namespace lumbo

// In an export: returns `refused` (the export's failure value) with the
// reason logged when any of the named out-pointers is NULL.
#define LUMBO_OUT(refused, ...)                                                                                        \
    if (!lumbo::OutPointersGiven(__func__, #__VA_ARGS__, {__VA_ARGS__}))                                               \
    return refused
