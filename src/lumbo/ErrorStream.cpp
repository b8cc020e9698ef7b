#include "lumbo/ErrorStream.h"

#include "platform/Utf8.h"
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
    // The time, level and source before the message are for the SDK's
    // developers; a program's user reads the message.
    std::string text = platform::toUtf8(line ? line : L"");
    std::size_t bar = 0;
    for (int field = 0; field < 3 && bar != std::string::npos; ++field)
        bar = text.find('|', bar ? bar + 1 : 0);
    if (bar != std::string::npos)
        text.erase(0, bar + 1);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    if (!text.empty())
        std::fprintf(stderr, "lumbo: %s\n", text.c_str());
}

} // namespace lumbo
