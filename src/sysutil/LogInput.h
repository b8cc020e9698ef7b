#pragma once

#include "sysutil/kvzLogger.h"

#include <string>

// Where a log line comes from: its level and its source text (a call site's
// folder and file, a folder wildcard "folder/*", or "*"). The text is kept
// in lower case with '/' as its separator, so filter entries written with
// either separator match the call sites.
class LogInput {
public:
    LogInput(const char* name, kvzLogger::LogType type);
    LogInput(const std::string& name, kvzLogger::LogType type);

    const char* GetName() const { return name.c_str(); }
    kvzLogger::LogType GetType() const { return type; }

    // The folder wildcard of the source: the text before its first separator
    // followed by "/*".
    LogInput GeneralizeProject() const;

    // By type, then by name without regard to case.
    bool operator<(const LogInput& other) const;

private:
    kvzLogger::LogType type;
    std::string name;
};
