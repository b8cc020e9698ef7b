#include "sysutil/kvzLoggerClass.h"

#include "foundation/CriticalSectionLock.h"
#include "sysutil/EnumInfo.h"
#include "sysutil/LogDispatcher.h"

namespace {

constexpr EnumInfo<int> kLevelNames[] = {
    {kvzLogger::LOG_FATAL, L"LOG_FATAL"}, {kvzLogger::LOG_ERROR, L"LOG_ERROR"}, {kvzLogger::LOG_WARN, L"LOG_WARN"},
    {kvzLogger::LOG_INFO, L"LOG_INFO"},   {kvzLogger::LOG_DEBUG, L"LOG_DEBUG"}, {kvzLogger::LOG_TRACE, L"LOG_TRACE"},
    {kvzLogger::LOG_STATS, L"LOG_STATS"}, {kvzLogger::LOG_TIMER, L"LOG_TIMER"}, {kvzLogger::LOG_ACTION, L"LOG_ACTION"},
    {9, L""},
};

// Filled once: lines of an ended session may still be formatted on other
// threads while the next session starts.
const StringEnumHelper& levelNames()
{
    static const StringEnumHelper table = [] {
        StringEnumHelper names;
        FillStringEnumHelper(names, kLevelNames, 9);
        return names;
    }();
    return table;
}

} // namespace

bool kvzLoggerClass::initialize(const wchar_t* folder, int months)
{
    if (!LogDispatcher::instance())
        LogDispatcher::pointer().store(new LogDispatcher());
    {
        const LogDispatcher::InUse dispatcher;
        if (!dispatcher)
            return false;
        CriticalSectionLock lock(dispatcher->initLock);
        dispatcher->repository.initialize(folder, months);
    }
    kvzLogger::kvzLogHelper(__FILE__, "kvzLoggerClass::initialize", __LINE__, kvzLogger::LOG_INFO, 0)(
        L"\n******************************\n** Starting Logging Session **\n******************************\n");
    return true;
}

void kvzLoggerClass::initializeForConsumers()
{
    if (!LogDispatcher::instance())
        LogDispatcher::pointer().store(new LogDispatcher());
}

void kvzLoggerClass::terminate()
{
    kvzLogger::kvzLogHelper(__FILE__, "kvzLoggerClass::terminate", __LINE__, kvzLogger::LOG_INFO, 0)(
        L"\n****************************\n** Ending Logging Session **\n****************************\n");
    // Cleared before the object goes, so that the repository's deregistration
    // and any line logged while it closes its files find no logger.
    LogDispatcher::endSession();
}

bool kvzLoggerClass::isRunning()
{
    return LogDispatcher::instance() != nullptr;
}

void kvzLoggerClass::registerLogConsumer(ILogConsumer* consumer)
{
    const LogDispatcher::InUse dispatcher;
    if (!dispatcher || !consumer)
        return;
    CriticalSectionLock lock(dispatcher->consumersLock);
    dispatcher->consumers.insert(consumer);
    if (dispatcher->filtersLoaded)
        consumer->loadFilters(dispatcher->filterPath.c_str());
}

void kvzLoggerClass::deregisterLogConsumer(ILogConsumer* consumer)
{
    const LogDispatcher::InUse dispatcher;
    if (!dispatcher || !consumer)
        return;
    CriticalSectionLock lock(dispatcher->consumersLock);
    dispatcher->consumers.erase(consumer);
}

void kvzLoggerClass::loadFilters(const wchar_t* path)
{
    const LogDispatcher::InUse dispatcher;
    if (!dispatcher)
        return;
    const std::wstring copy = path ? path : L"";
    CriticalSectionLock lock(dispatcher->consumersLock);
    dispatcher->forEachConsumer([&](ILogConsumer* consumer) { consumer->loadFilters(copy.c_str()); });
    dispatcher->filterPath = copy;
    dispatcher->filtersLoaded = true;
}

const wchar_t* kvzLoggerClass::getTypeName(kvzLogger::LogType level)
{
    return levelNames().MapValue(static_cast<int>(level));
}
