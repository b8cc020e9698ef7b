#pragma once

#include "platform/WideFormat.h"

#include <cstdint>
#include <string>

class HiResTimer;

namespace kvzLogger {

enum LogType : int32_t {
    LOG_FATAL = 0,
    LOG_ERROR = 1,
    LOG_WARN = 2,
    LOG_INFO = 3,
    LOG_DEBUG = 4,
    LOG_TRACE = 5,
    LOG_STATS = 6,
    LOG_TIMER = 7,
    LOG_ACTION = 8,
};

// Which memory counters a statistics line carries; any other value means all.
enum ModifierStats : int32_t {
    MEMSTATS_FULL = 0,
    MEMSTATS_WORKING_SET = 1,
};

// One log call, written at the call site as
//   kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_INFO, 0)(L"format", ...);
// The formats follow the system's wide printf (%s takes a wide string, %S a
// narrow one). The record points into the caller's constant texts.
class kvzLogHelper {
public:
    kvzLogHelper(const char* file, const char* function, int line, LogType level, unsigned long extra);
    kvzLogHelper(const kvzLogHelper&) = default;
    kvzLogHelper& operator=(const kvzLogHelper&) = default;
    ~kvzLogHelper() = default;

    template <typename... Args>
    void operator()(const wchar_t* format, Args... args) const
    {
        static_assert(platform::kFormatArguments<Args...>);
        write(format, args...);
    }
    // A LOG_TIMER line whose message ends with the timer's last interval.
    template <typename... Args>
    void operator()(const HiResTimer& timer, const wchar_t* format, Args... args) const
    {
        static_assert(platform::kFormatArguments<Args...>);
        writeTimer(timer, format, args...);
    }
    // A LOG_STATS line with the process's memory counters.
    template <typename... Args>
    void operator()(ModifierStats modifier, const wchar_t* format, Args... args) const
    {
        static_assert(platform::kFormatArguments<Args...>);
        writeStats(modifier, format, args...);
    }

    // The last folder and the file name of the source path.
    const char* sourceFile() const { return file; }

private:
    void write(const wchar_t* format, ...) const;
    void writeTimer(const HiResTimer& timer, const wchar_t* format, ...) const;
    void writeStats(ModifierStats modifier, const wchar_t* format, ...) const;

    const char* file;
    const char* function;
    int32_t line;
    LogType level;
    uint32_t extra;
};

// A copy of path; a path of fewer than 3 characters is logged as a warning first.
std::wstring checkPath(const char* file, const char* function, int line, const wchar_t* path);

// The session folder of the running logger, ending with a separator; false
// while no logger runs.
bool getCurrentDirectory(std::wstring& folder);
bool getCurrentDirectory(wchar_t* buffer, unsigned size);

// Records of the session action log.
void logAction(const wchar_t* type, const wchar_t* id, unsigned count, int param);
void logKeyboard(unsigned key);
void logMouse(unsigned id, int x, int y);

// The message of a formatted log line, in UTF-8 as given: the time, level
// and source before it (its first three '|' fields) and the line end
// dropped. Those fields are for the system's developers; a program's user
// reads the message.
std::string messageText(std::string line);
// The line without its trailing line end.
std::string withoutLineEnd(std::string line);

} // namespace kvzLogger
