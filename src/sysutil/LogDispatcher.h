#pragma once

#include "foundation/CriticalSection.h"
#include "sysutil/ILogConsumer.h"
#include "sysutil/StringEnumHelper.h"
#include "sysutil/kvzLogRepository.h"
#include "sysutil/kvzLogger.h"

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <functional>
#include <set>
#include <string>

class HiResTimer;

// The process's one logger: turns log calls into lines and hands them to the
// registered consumers; owns the standard consumer, the log repository.
class LogDispatcher {
public:
    // The running logger, or null before initialize and after terminate.
    // Only for a look at whether one runs: a call that uses it holds it
    // through InUse.
    static LogDispatcher* instance();

    // The running logger held for one call: terminate frees the logger only
    // once every call that took it has let it go, as threads log while
    // another ends the logging session. Calls on the same thread nest.
    class InUse {
    public:
        InUse();
        ~InUse();
        InUse(const InUse&) = delete;
        InUse& operator=(const InUse&) = delete;
        LogDispatcher* get() const { return m_dispatcher; }
        LogDispatcher* operator->() const { return m_dispatcher; }
        explicit operator bool() const { return m_dispatcher != nullptr; }

    private:
        void letGo();

        LogDispatcher* m_dispatcher;
    };

    LogDispatcher();
    LogDispatcher(const LogDispatcher&) = delete;
    LogDispatcher& operator=(const LogDispatcher&) = delete;

    void log(const char* file, const char* function, int line, uint32_t extra, kvzLogger::LogType level,
             const wchar_t* format, va_list args);
    void logTimer(const char* file, const char* function, int line, uint32_t extra, const HiResTimer& timer,
                  const wchar_t* format, va_list args);
    void logStats(const char* file, const char* function, int line, uint32_t extra,
                  kvzLogger::ModifierStats modifier, const wchar_t* format, va_list args);
    void logAction(const wchar_t* type, const wchar_t* id, unsigned count, int param);
    void logKeyboard(unsigned key);
    void logMouse(unsigned id, int x, int y);
    std::wstring getSessionFolder();

private:
    friend class kvzLoggerClass;

    static std::atomic<LogDispatcher*>& pointer();
    // Takes the running logger out of reach of later calls and frees it once
    // no call holds it: on return when this thread is in no call, else (a
    // consumer ends the session from its write) when the last call lets go.
    // Its consumers are written to no more once this returns.
    static void endSession();
    static void freeRetired();

    // The line text of a call, as dispatch hands it to the consumers.
    std::wstring formatLine(const LogInput& input, const char* function, int line, uint32_t extra,
                            const wchar_t* format, va_list args, kvzLogger::ModifierStats modifier) const;
    void dispatch(const LogInput& input, const char* function, int line, uint32_t extra, const wchar_t* format,
                  va_list args, kvzLogger::ModifierStats modifier = kvzLogger::MEMSTATS_FULL);
    void dispatchRecord(const std::wstring& record);
    // Calls f with each consumer, under the consumers' lock. A consumer may
    // deregister itself or another, or end the session, from within the
    // call: the walk goes on from the set as it is after each one's turn.
    void forEachConsumer(const std::function<void(ILogConsumer*)>& f);
    void appendRecordStamp(std::wstring& record);

    CriticalSection initLock;
    kvzLogRepository repository;
    uint32_t lastRecordTick = 0;
    StringEnumHelper mouseNames;
    std::wstring filterPath;
    bool filtersLoaded = false;
    // Threads log while others register and deregister their consumers: the
    // set is read and changed under this lock, and a consumer deregistered
    // after a line began is not written to once deregistration returns.
    CriticalSection consumersLock;
    std::set<ILogConsumer*> consumers;
};
