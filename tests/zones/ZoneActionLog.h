#pragma once

#include "sysutil/LogTestSupport.h"

#include <regex>
#include <string>
#include <vector>

namespace zones_test {

// The session log while it lives, and the zone actions it recorded.
class ZoneActionLog {
public:
    ZoneActionLog() { kvzLoggerClass::registerLogConsumer(&m_recorder); }
    ~ZoneActionLog() { kvzLoggerClass::deregisterLogConsumer(&m_recorder); }
    ZoneActionLog(const ZoneActionLog&) = delete;
    ZoneActionLog& operator=(const ZoneActionLog&) = delete;

    // The zone action records, "name|count|param" in order; the log ends here.
    std::vector<std::wstring> actions()
    {
        m_session.stop();
        std::vector<std::wstring> found;
        const std::wregex record(LR"re(<action .* type="Zone" id="([^"]*)"(?: count="(\d+)" param="(-?\d+)")?)re");
        for (const std::wstring& line : m_recorder.lines) {
            std::wsmatch match;
            if (std::regex_search(line, match, record))
                found.push_back(match[1].str() + L"|" + (match[2].matched ? match[2].str() : L"1") + L"|" +
                                (match[3].matched ? match[3].str() : L"0"));
        }
        return found;
    }

    // Every line of the session; the log ends here.
    std::vector<std::wstring> lines()
    {
        m_session.stop();
        return m_recorder.lines;
    }

private:
    LoggerSession m_session;
    RecordingConsumer m_recorder;
};

} // namespace zones_test
