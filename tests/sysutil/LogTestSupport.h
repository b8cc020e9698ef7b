#pragma once

#include "platform/ScratchFolder.h"
#include "sysutil/ILogConsumer.h"
#include "sysutil/LogClock.h"
#include "sysutil/kvzLoggerClass.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// A consumer that keeps every line it is given.
struct RecordingConsumer : ILogConsumer {
    std::vector<std::wstring> lines;
    std::vector<std::wstring> filterPaths;
    bool accept(const LogInput&) override { return true; }
    void write(const LogInput&, const wchar_t* line) override { lines.push_back(line); }
    void loadFilters(const wchar_t* path) override { filterPaths.push_back(path); }
};

// A clock the test moves by hand.
struct ManualClock {
    SYSTEMTIME local{2014, 3, 5, 7, 13, 5, 9, 42};
    SYSTEMTIME utc{2014, 3, 5, 7, 12, 5, 9, 42};
    uint32_t tick = 5000;

    ManualClock()
    {
        LogClock::setSource({[this] { return local; }, [this] { return utc; }, [this] { return tick; }});
    }
    ~ManualClock() { LogClock::reset(); }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;
};

// Runs the logger in a scratch folder for the life of the object; the
// process's standard streams are its files meanwhile, so check results
// after stop().
class LoggerSession {
public:
    explicit LoggerSession(int months = 6) { kvzLoggerClass::initialize(base().c_str(), months); }
    ~LoggerSession() { stop(); }
    LoggerSession(const LoggerSession&) = delete;
    LoggerSession& operator=(const LoggerSession&) = delete;

    void stop()
    {
        if (m_running)
            kvzLoggerClass::terminate();
        m_running = false;
    }
    std::wstring base() const { return m_folder.wide(L"/logs"); }
    const ScratchFolder& folder() const { return m_folder; }

private:
    ScratchFolder m_folder;
    bool m_running = true;
};

inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}
