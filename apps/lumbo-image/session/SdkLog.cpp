/*
 * Listens to the SDK's log from construction to destruction and prints the accepted lines on
 * stderr, with the copy's path put back to the original.
 */
#include "lumbo-image/session/SdkLog.h"

#include "sysutil/kvzLogger.h"

namespace lumbo_image {

SdkLog::SdkLog(bool verbose, std::string copy, std::string original)
    : m_verbose(verbose), m_copy(std::move(copy)), m_original(std::move(original))
{
    kvzLoggerClass::initializeForConsumers();
    kvzLoggerClass::registerLogConsumer(this);
}

SdkLog::~SdkLog()
{
    kvzLoggerClass::deregisterLogConsumer(this);
    kvzLoggerClass::terminate();
}

bool SdkLog::accept(const LogInput& source)
{
    return m_verbose || source.GetType() <= kvzLogger::LOG_ERROR;
}

void SdkLog::write(const LogInput& source, const wchar_t* line)
{
    // With m_verbose, accept() passes every type, so the errors are picked out again here for the
    // count.
    if (source.GetType() <= kvzLogger::LOG_ERROR)
        ++m_errors;
    std::string text = platform::toUtf8(line ? line : L"");
    // The search resumes after the inserted text, so an original that contains the copy's path is
    // not replaced without end.
    for (auto at = text.find(m_copy); !m_copy.empty() && at != std::string::npos;
         at = text.find(m_copy, at + m_original.size()))
        text.replace(at, m_copy.size(), m_original);
    // Without --verbose an error is its message alone.
    text = m_verbose ? kvzLogger::withoutLineEnd(std::move(text)) : kvzLogger::messageText(std::move(text));
    if (!text.empty())
        std::fprintf(stderr, "%s%s\n", m_verbose ? "" : "lumbo-image: the SDK says: ", text.c_str());
}

} // namespace lumbo_image
