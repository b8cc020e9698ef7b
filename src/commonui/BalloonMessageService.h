#pragma once

#include "platform/CString.h"
#include "platform/WideFormat.h"

#include <vector>

// The call site of a balloon message for the operator: any library, on any
// thread, makes one with its file, function and line and calls it with a
// printf-style text. The text is formatted and logged on the caller's
// thread and shown over the main window by the GUI thread.
class BalloonMessageService {
public:
    enum MsgType : int { eInformation = 0, eWarning = 1, eError = 2 };
    static constexpr unsigned kDefaultDuration = 4000;

    BalloonMessageService(const char* file, const char* function, int line, bool log, MsgType type)
        : m_file(file), m_function(function), m_line(line), m_log(log), m_type(type)
    {
    }
    BalloonMessageService(const BalloonMessageService&) = default;
    BalloonMessageService& operator=(const BalloonMessageService&) = default;

    // The arguments are checked against the format's conversions: a format
    // they do not fit shows nothing and is logged.
    template <typename... Args>
    void operator()(unsigned duration, const wchar_t* title, const wchar_t* format, const Args&... args) const
    {
        HandleMessage(duration, title, format, {platform::FormatValue(args)...});
    }
    template <typename... Args>
    void operator()(unsigned duration, const wchar_t* format, const Args&... args) const
    {
        HandleMessage(duration, nullptr, format, {platform::FormatValue(args)...});
    }
    template <typename... Args>
    void operator()(const wchar_t* title, const wchar_t* format, const Args&... args) const
    {
        HandleMessage(kDefaultDuration, title, format, {platform::FormatValue(args)...});
    }
    template <typename... Args>
    void operator()(const wchar_t* format, const Args&... args) const
    {
        HandleMessage(kDefaultDuration, nullptr, format, {platform::FormatValue(args)...});
    }

private:
    void HandleMessage(unsigned duration, const wchar_t* title, const wchar_t* format,
                       const std::vector<platform::FormatValue>& args) const;
    void CreateBalloon(const wchar_t* title, const CString& text, unsigned duration) const;

    const char* m_file;
    const char* m_function;
    int m_line;
    bool m_log;
    MsgType m_type;
};
