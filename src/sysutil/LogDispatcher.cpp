#include "sysutil/LogDispatcher.h"

#include "foundation/CriticalSectionLock.h"
#include "foundation/HiResTimer.h"
#include "platform/WideFormat.h"
#include "sysutil/LogClock.h"
#include "sysutil/ProcessMemory.h"
#include "sysutil/kvzLoggerClass.h"

#include <cstring>
#include <mutex>
#include <sstream>
#include <vector>

namespace {

constexpr size_t kMessageLimit = 2047;

struct MouseRow {
    int value;
    const wchar_t* name;
};

constexpr MouseRow kMouseNames[] = {
    {512, L"Mouse Move"}, {513, L"Left Down"}, {514, L"Left Up"}, {516, L"Right Down"}, {517, L"Right Up"},
};

// Printed as a stream prints a float: at most six significant digits.
std::wstring megabytes(uint64_t bytes)
{
    std::wostringstream out;
    out << static_cast<float>(bytes) * (1.0f / 1024.0f) * (1.0f / 1024.0f) << L"MB";
    return out.str();
}

std::wstring memoryCounterText(kvzLogger::ModifierStats modifier)
{
    ProcessMemoryCounters c;
    readProcessMemoryCounters(c);
    std::wstring text = L"\n";
    if (modifier == kvzLogger::MEMSTATS_WORKING_SET)
        return text + L"\tWorking Set Size:\t\t\t" + megabytes(c.workingSetSize) + L"\n";
    text += L"\tPage Fault Count:\t\t\t" + std::to_wstring(c.pageFaultCount) + L"\n";
    text += L"\tPeak Working Set Size:\t\t\t" + megabytes(c.peakWorkingSetSize) + L"\n";
    text += L"\tWorking Set Size:\t\t\t" + megabytes(c.workingSetSize) + L"\n";
    text += L"\tQuota Peak Paged Pool Usage:\t\t" + megabytes(c.quotaPeakPagedPoolUsage) + L"\n";
    text += L"\tQuota Paged Pool Usage:\t\t\t" + megabytes(c.quotaPagedPoolUsage) + L"\n";
    text += L"\tQuota Peak Non Paged Pool Usage:\t" + megabytes(c.quotaPeakNonPagedPoolUsage) + L"\n";
    text += L"\tQuota Non Paged Pool Usage:\t\t" + megabytes(c.quotaNonPagedPoolUsage) + L"\n";
    text += L"\tPagefile Usage:\t\t\t\t" + megabytes(c.pagefileUsage) + L"\n";
    text += L"\tPeak Pagefile Usage:\t\t\t" + megabytes(c.peakPagefileUsage) + L"\n";
    text += L"\tPrivate Usage:\t\t\t\t" + megabytes(c.privateUsage) + L"\n";
    return text;
}

std::wstring widened(const char* text)
{
    std::wstring out;
    for (const char* p = text; *p; ++p)
        out += static_cast<wchar_t>(static_cast<unsigned char>(*p));
    return out;
}

// Whether XML 1.0 can hold the character at all, even as a reference.
bool xmlCanHold(wchar_t c)
{
    const auto u = static_cast<uint32_t>(c);
    if (u < 0x20)
        return u == 0x9 || u == 0xA || u == 0xD;
    return (u < 0xD800 || (u > 0xDFFF && u < 0xFFFE)) || (u >= 0x10000 && u <= 0x10FFFF);
}

// Record values come from keys and action names: escape them so the action
// log stays well-formed whatever they hold.
std::wstring escapedAttribute(std::wstring_view value)
{
    std::wstring out;
    for (wchar_t c : value) {
        switch (c) {
        case L'&': out += L"&amp;"; break;
        case L'<': out += L"&lt;"; break;
        case L'>': out += L"&gt;"; break;
        case L'"': out += L"&quot;"; break;
        case L'\t': out += L"&#9;"; break;
        case L'\n': out += L"&#10;"; break;
        case L'\r': out += L"&#13;"; break;
        default:
            if (xmlCanHold(c))
                out += c;
        }
    }
    return out;
}

void appendAttribute(std::wstring& record, const wchar_t* name, std::wstring_view value)
{
    record += L' ';
    record += name;
    record += L"=\"";
    record += escapedAttribute(value);
    record += L'"';
}

} // namespace

std::atomic<LogDispatcher*>& LogDispatcher::pointer()
{
    static std::atomic<LogDispatcher*> singleton{nullptr};
    return singleton;
}

LogDispatcher* LogDispatcher::instance()
{
    return pointer().load();
}

namespace {

// Calls holding the logger, on every thread, and on this one.
std::atomic<int>& callsInUse()
{
    static std::atomic<int> calls{0};
    return calls;
}
thread_local int t_callsHere = 0;

// Loggers whose session a consumer ended from within a call: the last call
// to let go frees them.
struct Retired {
    std::mutex lock;
    std::vector<LogDispatcher*> loggers;
    std::atomic<bool> any{false};
};

Retired& retired()
{
    static Retired list;
    return list;
}

} // namespace

LogDispatcher::InUse::InUse()
{
    // Counted before the logger is read: a withdrawal that finds no call
    // counted has taken the logger out of reach of every later one.
    callsInUse().fetch_add(1);
    ++t_callsHere;
    m_dispatcher = pointer().load();
    // A call that finds no logger holds none: threads logging on while the
    // session ends do not keep the withdrawal waiting.
    if (!m_dispatcher)
        letGo();
}

LogDispatcher::InUse::~InUse()
{
    if (m_dispatcher)
        letGo();
}

void LogDispatcher::InUse::letGo()
{
    --t_callsHere;
    const bool last = callsInUse().fetch_sub(1) == 1;
    callsInUse().notify_all();
    if (last && retired().any.load())
        freeRetired();
}

void LogDispatcher::freeRetired()
{
    std::vector<LogDispatcher*> loggers;
    {
        std::lock_guard<std::mutex> guard(retired().lock);
        // No call at all now: every call that could still reach a retired
        // logger began before it was withdrawn, and has let go.
        if (callsInUse().load() != 0)
            return;
        loggers.swap(retired().loggers);
        retired().any = false;
    }
    for (LogDispatcher* logger : loggers)
        delete logger;
}

void LogDispatcher::endSession()
{
    LogDispatcher* dispatcher = pointer().exchange(nullptr);
    if (!dispatcher)
        return;
    if (t_callsHere > 0) {
        // A consumer ends the session from within a call of this thread,
        // which goes on walking the consumers when the consumer returns: the
        // walk finds none left, and the call's letting go frees the logger,
        // or a later one's does while other threads still hold it. This
        // thread's call is counted until then, so that letting go sees the
        // logger retired.
        {
            CriticalSectionLock lock(dispatcher->consumersLock);
            dispatcher->consumers.clear();
        }
        std::lock_guard<std::mutex> guard(retired().lock);
        retired().loggers.push_back(dispatcher);
        retired().any = true;
        return;
    }
    for (int calls = callsInUse().load(); calls > 0; calls = callsInUse().load())
        callsInUse().wait(calls);
    {
        CriticalSectionLock lock(dispatcher->consumersLock);
        dispatcher->consumers.clear();
    }
    delete dispatcher;
}

LogDispatcher::LogDispatcher()
{
    for (const MouseRow& row : kMouseNames)
        mouseNames.AddEnumValue(row.name, row.value);
}

void LogDispatcher::log(const char* file, const char* function, int line, uint32_t extra, kvzLogger::LogType level,
                        const wchar_t* format, va_list args)
{
    dispatch(LogInput(file, level), function, line, extra, format, args);
}

void LogDispatcher::logTimer(const char* file, const char* function, int line, uint32_t extra,
                             const HiResTimer& timer, const wchar_t* format, va_list args)
{
    std::wostringstream extended;
    extended << (format ? format : L"") << L" -- " << L"Duration: " << timer.getLastTime() << L"(ms)";
    const std::wstring text = extended.str();
    dispatch(LogInput(file, kvzLogger::LOG_TIMER), function, line, extra, text.c_str(), args);
}

void LogDispatcher::logStats(const char* file, const char* function, int line, uint32_t extra,
                             kvzLogger::ModifierStats modifier, const wchar_t* format, va_list args)
{
    dispatch(LogInput(file, kvzLogger::LOG_STATS), function, line, extra, format, args, modifier);
}

std::wstring LogDispatcher::formatLine(const LogInput& input, const char* function, int line, uint32_t extra,
                                       const wchar_t* format, va_list args,
                                       kvzLogger::ModifierStats modifier) const
{
    if (!format)
        format = L"";
    if (input.GetType() == kvzLogger::LOG_ACTION)
        return std::wstring(format) + L"\n";

    const std::wstring counters =
        input.GetType() == kvzLogger::LOG_STATS ? memoryCounterText(modifier) : std::wstring();
    const SYSTEMTIME now = LogClock::localTime();
    std::wstring text = platform::wformat(L"%02d:%02d:%02d.%03d|", now.wHour, now.wMinute, now.wSecond,
                                          now.wMilliseconds);
    text += kvzLoggerClass::getTypeName(input.GetType());
    text += L'|';
    text += widened(input.GetName());
    if (function && *function) {
        const char* colon = std::strrchr(function, ':');
        text += L'.';
        text += widened(colon ? colon + 1 : function);
    }
    text += L'[' + std::to_wstring(line) + L']';
    if (extra != 0)
        text += L'<' + std::to_wstring(extra) + L'>';
    text += L'|';
    std::wstring message = platform::vwformat(format, args);
    if (message.size() > kMessageLimit)
        message.resize(kMessageLimit);
    text += message;
    text += counters;
    text += L'\n';
    return text;
}

void LogDispatcher::dispatch(const LogInput& input, const char* function, int line, uint32_t extra,
                             const wchar_t* format, va_list args, kvzLogger::ModifierStats modifier)
{
    const std::wstring text = formatLine(input, function, line, extra, format, args, modifier);
    forEachConsumer([&](ILogConsumer* consumer) {
        if (consumer->accept(input))
            consumer->write(input, text.c_str());
    });
}

void LogDispatcher::forEachConsumer(const std::function<void(ILogConsumer*)>& f)
{
    CriticalSectionLock lock(consumersLock);
    for (auto next = consumers.begin(); next != consumers.end();) {
        ILogConsumer* consumer = *next;
        f(consumer);
        next = consumers.upper_bound(consumer);
    }
}

void LogDispatcher::dispatchRecord(const std::wstring& record)
{
    va_list none{};
    dispatch(LogInput("*", kvzLogger::LOG_ACTION), "", -1, 0, record.c_str(), none);
}

void LogDispatcher::appendRecordStamp(std::wstring& record)
{
    if (lastRecordTick == 0)
        lastRecordTick = LogClock::tickCount();
    const SYSTEMTIME utc = LogClock::utcTime();
    const uint32_t tick = LogClock::tickCount();
    appendAttribute(record, L"delay", platform::wformat(L"%6u", tick - lastRecordTick));
    appendAttribute(record, L"timestamp",
                    platform::wformat(L"%04d-%02d-%02d %02d:%02d:%02d.%04d", utc.wYear, utc.wMonth, utc.wDay,
                                      utc.wHour, utc.wMinute, utc.wSecond, utc.wMilliseconds));
    lastRecordTick = tick;
}

void LogDispatcher::logAction(const wchar_t* type, const wchar_t* id, unsigned count, int param)
{
    std::wstring record = L"\t<action  ";
    appendRecordStamp(record);
    appendAttribute(record, L"type", type ? type : L"");
    appendAttribute(record, L"id", id ? id : L"");
    if (count > 1)
        appendAttribute(record, L"count", std::to_wstring(count));
    if (param != 0)
        appendAttribute(record, L"param", std::to_wstring(param));
    dispatchRecord(record + L"/>");
}

void LogDispatcher::logKeyboard(unsigned key)
{
    std::wstring record = L"\t<keyboard";
    appendRecordStamp(record);
    appendAttribute(record, L"key", std::to_wstring(key));
    appendAttribute(record, L"character", std::wstring(1, static_cast<wchar_t>(key)));
    dispatchRecord(record + L"/>");
}

void LogDispatcher::logMouse(unsigned id, int x, int y)
{
    std::wstring record = L"\t<mouse   ";
    appendRecordStamp(record);
    appendAttribute(record, L"id", std::to_wstring(id));
    appendAttribute(record, L"cursor_x", std::to_wstring(x));
    appendAttribute(record, L"cursor_y", std::to_wstring(y));
    appendAttribute(record, L"name", mouseNames.MapValue(static_cast<int>(id)));
    dispatchRecord(record + L"/>");
}

std::wstring LogDispatcher::getSessionFolder()
{
    CriticalSectionLock lock(initLock);
    return repository.sessionFolder();
}
