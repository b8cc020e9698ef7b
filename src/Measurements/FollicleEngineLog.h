#pragma once

#include "sysutil/kvzLogger.h"

// The one log source of the follicle engine, whose code spans several files.
namespace FollicleEngineLog {

inline constexpr const char* kSource = "src/Measurements/AutoTraceComputeEngineFollicle";

inline kvzLogger::kvzLogHelper at(const char* function, int line, kvzLogger::LogType level = kvzLogger::LOG_TRACE)
{
    return kvzLogger::kvzLogHelper(kSource, function, line, level, 0);
}

} // namespace FollicleEngineLog
