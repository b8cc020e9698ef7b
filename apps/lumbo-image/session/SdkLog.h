// The SDK's log shown on the program's own error stream: its errors always,
// each line of it with --verbose. The SDK runs on a copy of the user's
// configuration; its lines name the user's folder instead of the copy's.
#pragma once

#include "platform/Utf8.h"
#include "sysutil/ILogConsumer.h"
#include "sysutil/kvzLoggerClass.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace lumbo_image {

class SdkLog : public ILogConsumer {
public:
    SdkLog(bool verbose, std::string copy, std::string original);
    ~SdkLog() override;
    SdkLog(const SdkLog&) = delete;
    SdkLog& operator=(const SdkLog&) = delete;

    bool accept(const LogInput& source) override;
    void write(const LogInput&, const wchar_t* line) override;
    void loadFilters(const wchar_t*) override {}

    // The errors the SDK has logged so far: a configuration it started on
    // with any has been changed from what it says (a value refused and
    // settled on the nearest allowed, a file not read).
    int errors() const { return m_errors; }

private:
    const bool m_verbose;
    const std::string m_copy;
    const std::string m_original;
    std::atomic<int> m_errors{0};
};

} // namespace lumbo_image
