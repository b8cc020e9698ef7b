#pragma once

#include "lumbo/OwnedMutex.h"
#include "sysutil/ILogConsumer.h"

#include <mutex>
#include <string>

namespace lumbo {

// The SDK's error lines, and its own warnings, on the process's error
// stream, for a program that runs no logger of its own: without it they
// would reach nobody, and a refused call would say nothing. A program that
// runs a logger before the start-up gets the lines there instead.
// A line said again and again (a program polling for its first picture)
// is written once; the count of its repeats follows when another line
// comes, or at exit.
class ErrorStream : public ILogConsumer {
public:
    // Starts a logger for consumers with this one registered when no logger
    // runs; it then stays for the process's life.
    static void EnsureSomeoneListens();

    bool accept(const LogInput& source) override;
    void write(const LogInput& source, const wchar_t* line) override;
    void loadFilters(const wchar_t*) override {}

    // Writes the count of the last line's repeats, if any (at exit).
    void Flush();

    // The line that tells how often the one before was repeated, as
    // "lumbo: ... 20,724 more like it".
    static std::string RepeatLine(long long repeats);

private:
    // Writes the count of the last line's repeats, if any.
    void writeRepeats();

    // An exit() in a signal's handler may come while a line is written:
    // the exit's flush on that thread goes on instead of waiting for itself.
    OwnedMutex m_mutex;
    std::string m_last;
    long long m_repeats = 0;
};

} // namespace lumbo
