#pragma once

#include "platform/ScratchFolder.h"
#include "sysutil/ILogConsumer.h"
#include "sysutil/kvzLoggerClass.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

// The log lines written while f runs, from a logger started for f alone in
// a scratch folder. The logger is gone again when this returns, so test
// failures print to the console as usual.
class LogLineCapture : public ILogConsumer {
public:
    template <typename F>
    static std::vector<std::wstring> during(F f)
    {
        ScratchFolder folder;
        LogLineCapture capture;
        kvzLoggerClass::initialize((folder.path().wstring() + L"/").c_str(), 1);
        kvzLoggerClass::registerLogConsumer(&capture);
        f();
        kvzLoggerClass::deregisterLogConsumer(&capture);
        kvzLoggerClass::terminate();
        std::lock_guard<std::mutex> guard(capture.m_lock);
        return capture.m_lines;
    }

    bool accept(const LogInput&) override { return true; }
    void write(const LogInput&, const wchar_t* line) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_lines.emplace_back(line);
    }
    void loadFilters(const wchar_t*) override {}

private:
    std::mutex m_lock;
    std::vector<std::wstring> m_lines;
};

// The lines that contain text.
inline std::vector<std::wstring> linesWith(const std::vector<std::wstring>& lines, const std::wstring& text)
{
    std::vector<std::wstring> found;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(found),
                 [&](const std::wstring& line) { return line.find(text) != std::wstring::npos; });
    return found;
}
