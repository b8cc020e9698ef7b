#pragma once

#include "sysutil/ILogConsumer.h"

namespace lumbo {

// The SDK's error lines on the process's error stream, for a program that
// runs no logger of its own: without it they would reach nobody, and a
// refused call would say nothing. A program that runs a logger before the
// start-up gets the lines there instead.
class ErrorStream : public ILogConsumer {
public:
    // Starts a logger for consumers with this one registered when no logger
    // runs; it then stays for the process's life.
    static void EnsureSomeoneListens();

    bool accept(const LogInput& source) override;
    void write(const LogInput& source, const wchar_t* line) override;
    void loadFilters(const wchar_t*) override {}
};

} // namespace lumbo
