#include "lumbo/ErrorStream.h"

#include "platform/Utf8.h"
#include "sysutil/LogInput.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/kvzLoggerClass.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace lumbo {

void ErrorStream::EnsureSomeoneListens()
{
    // Never destroyed: the logger may still write to it while the
    // process's static objects go.
    static ErrorStream* const stream = [] {
        auto* made = new ErrorStream;
        std::atexit([] { stream->Flush(); });
        return made;
    }();
    if (kvzLoggerClass::isRunning())
        return;
    kvzLoggerClass::initializeForConsumers();
    kvzLoggerClass::registerLogConsumer(stream);
}

void ErrorStream::Flush()
{
    const std::lock_guard hold(m_mutex);
    writeRepeats();
}

bool ErrorStream::accept(const LogInput& source)
{
    // The SDK's warnings are about the program's own calls (a display it
    // never sized); the other libraries' are not the program's business.
    const bool ours = std::strncmp(source.GetName(), "lumbo/", 6) == 0;
    return source.GetType() <= (ours ? kvzLogger::LOG_WARN : kvzLogger::LOG_ERROR);
}

void ErrorStream::write(const LogInput&, const wchar_t* line)
{
    const std::string text = kvzLogger::messageText(platform::toUtf8(line ? line : L""));
    if (text.empty())
        return;
    const std::lock_guard hold(m_mutex);
    if (text == m_last) {
        ++m_repeats;
        return;
    }
    writeRepeats();
    m_last = text;
    std::fprintf(stderr, "lumbo: %s\n", text.c_str());
}

void ErrorStream::writeRepeats()
{
    if (m_repeats > 0)
        std::fprintf(stderr, "%s\n", RepeatLine(m_repeats).c_str());
    m_repeats = 0;
}

std::string ErrorStream::RepeatLine(long long repeats)
{
    const std::string digits = std::to_string(repeats);
    std::string count;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            count += ',';
        count += digits[i];
    }
    return "lumbo: ... " + count + " more like it";
}

} // namespace lumbo
