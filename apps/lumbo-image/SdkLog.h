// The SDK's log shown on the program's own error stream: its errors always,
// each line of it with --verbose. The SDK runs on a copy of the user's
// configuration; its lines name the user's folder instead of the copy's.
#pragma once

#include "platform/Utf8.h"
#include "sysutil/ILogConsumer.h"
#include "sysutil/kvzLoggerClass.h"

#include <cstdio>
#include <string>

namespace lumbo_image {

class SdkLog : public ILogConsumer {
public:
    SdkLog(bool verbose, std::string copy, std::string original)
        : m_verbose(verbose), m_copy(std::move(copy)), m_original(std::move(original))
    {
        kvzLoggerClass::initializeForConsumers();
        kvzLoggerClass::registerLogConsumer(this);
    }
    ~SdkLog() override
    {
        kvzLoggerClass::deregisterLogConsumer(this);
        kvzLoggerClass::terminate();
    }
    SdkLog(const SdkLog&) = delete;
    SdkLog& operator=(const SdkLog&) = delete;

    bool accept(const LogInput& source) override
    {
        return m_verbose || source.GetType() <= kvzLogger::LOG_ERROR;
    }
    void write(const LogInput&, const wchar_t* line) override
    {
        std::string text = platform::toUtf8(line ? line : L"");
        for (auto at = text.find(m_copy); !m_copy.empty() && at != std::string::npos;
             at = text.find(m_copy, at + m_original.size()))
            text.replace(at, m_copy.size(), m_original);
        // Without --verbose an error is its message alone: the time, level
        // and source before it are for the SDK's developers.
        if (!m_verbose) {
            std::size_t bar = 0;
            for (int field = 0; field < 3 && bar != std::string::npos; ++field)
                bar = text.find('|', bar ? bar + 1 : 0);
            if (bar != std::string::npos)
                text.erase(0, bar + 1);
        }
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        if (!text.empty())
            std::fprintf(stderr, "%s%s\n", m_verbose ? "" : "lumbo-image: the SDK says: ", text.c_str());
    }
    void loadFilters(const wchar_t*) override {}

private:
    const bool m_verbose;
    const std::string m_copy;
    const std::string m_original;
};

} // namespace lumbo_image
