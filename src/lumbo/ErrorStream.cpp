#include "lumbo/ErrorStream.h"

#include "platform/Utf8.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/kvzLoggerClass.h"

#include <cstdio>
#include <string>

namespace lumbo {

void ErrorStream::EnsureSomeoneListens()
{
    static ErrorStream stream;
    if (kvzLoggerClass::isRunning())
        return;
    kvzLoggerClass::initializeForConsumers();
    kvzLoggerClass::registerLogConsumer(&stream);
}

bool ErrorStream::accept(const LogInput& source)
{
    return source.GetType() <= kvzLogger::LOG_ERROR;
}

void ErrorStream::write(const LogInput&, const wchar_t* line)
{
    const std::string text = kvzLogger::messageText(platform::toUtf8(line ? line : L""));
    if (!text.empty())
        std::fprintf(stderr, "lumbo: %s\n", text.c_str());
}

} // namespace lumbo
