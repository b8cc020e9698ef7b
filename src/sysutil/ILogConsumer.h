#pragma once

#include "sysutil/LogInput.h"

// A receiver of formatted log lines. The logger asks accept() for every line
// and hands the line to write() when it answers true; the line includes its
// line end and lives only during the call.
class ILogConsumer {
public:
    ILogConsumer() = default;
    ILogConsumer(const ILogConsumer&) {}
    ILogConsumer& operator=(const ILogConsumer&) { return *this; }
    virtual ~ILogConsumer() = default;

    virtual bool accept(const LogInput& source) = 0;
    virtual void write(const LogInput& source, const wchar_t* line) = 0;
    virtual void loadFilters(const wchar_t* path) = 0;
};
