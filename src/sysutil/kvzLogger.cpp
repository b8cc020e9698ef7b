#include "sysutil/kvzLogger.h"

#include "sysutil/LogDispatcher.h"
#include "sysutil/LogInput.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <utility>

namespace kvzLogger {

namespace {

bool isSeparator(char c)
{
    return c == '\\' || c == '/';
}

// The last folder and the file name: C:\a\b\c.cpp gives b\c.cpp.
const char* lastFolderAndFile(const char* path)
{
    if (!path)
        return "";
    const char* end = path + std::strlen(path);
    const char* last = nullptr;
    const char* previous = nullptr;
    for (const char* p = path; p != end; ++p) {
        if (isSeparator(*p)) {
            previous = last;
            last = p;
        }
    }
    return previous ? previous + 1 : path;
}

} // namespace

kvzLogHelper::kvzLogHelper(const char* f, const char* fn, int l, LogType lv, unsigned long x)
    : file(lastFolderAndFile(f))
    , function(fn ? fn : "")
    , line(l)
    , level(lv)
    , extra(static_cast<uint32_t>(x))
{
}

void kvzLogHelper::write(const wchar_t* format, ...) const
{
    const LogDispatcher::InUse dispatcher;
    if (!dispatcher)
        return;
    va_list args;
    va_start(args, format);
    dispatcher->log(file, function, line, extra, level, format, args);
    va_end(args);
}

void kvzLogHelper::writeTimer(const HiResTimer& timer, const wchar_t* format, ...) const
{
    const LogDispatcher::InUse dispatcher;
    if (!dispatcher)
        return;
    va_list args;
    va_start(args, format);
    dispatcher->logTimer(file, function, line, extra, timer, format, args);
    va_end(args);
}

void kvzLogHelper::writeStats(ModifierStats modifier, const wchar_t* format, ...) const
{
    const LogDispatcher::InUse dispatcher;
    if (!dispatcher)
        return;
    va_list args;
    va_start(args, format);
    dispatcher->logStats(file, function, line, extra, modifier, format, args);
    va_end(args);
}

std::wstring checkPath(const char* file, const char* function, int line, const wchar_t* path)
{
    const std::wstring copy = path ? path : L"";
    if (copy.size() < 3)
        kvzLogHelper(file, function, line, LOG_WARN, 0)(L"Invalid path encountered \"%s\"", copy.c_str());
    return copy;
}

bool getCurrentDirectory(std::wstring& folder)
{
    const LogDispatcher::InUse dispatcher;
    if (!dispatcher)
        return false;
    folder = dispatcher->getSessionFolder();
    return true;
}

bool getCurrentDirectory(wchar_t* buffer, unsigned size)
{
    std::wstring folder;
    if (!getCurrentDirectory(folder))
        return false;
    if (!buffer || size == 0)
        return true;
    const size_t n = std::min<size_t>(folder.size(), size - 1);
    std::wmemcpy(buffer, folder.data(), n);
    buffer[n] = L'\0';
    return true;
}

void logAction(const wchar_t* type, const wchar_t* id, unsigned count, int param)
{
    if (const LogDispatcher::InUse dispatcher; dispatcher)
        dispatcher->logAction(type, id, count, param);
}

void logKeyboard(unsigned key)
{
    if (const LogDispatcher::InUse dispatcher; dispatcher)
        dispatcher->logKeyboard(key);
}

void logMouse(unsigned id, int x, int y)
{
    if (const LogDispatcher::InUse dispatcher; dispatcher)
        dispatcher->logMouse(id, x, y);
}

std::string messageText(std::string line)
{
    std::size_t bar = 0;
    for (int field = 0; field < 3 && bar != std::string::npos; ++field)
        bar = line.find('|', bar ? bar + 1 : 0);
    if (bar != std::string::npos)
        line.erase(0, bar + 1);
    return withoutLineEnd(std::move(line));
}

std::string withoutLineEnd(std::string line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return line;
}

} // namespace kvzLogger
