#pragma once

#include <stdexcept>
#include <string>

namespace platform::avi {

// A capture step that failed: what it was, and FFmpeg's error code.
class VideoCaptureError : public std::runtime_error {
public:
    VideoCaptureError(const std::string& step, int code);

    int code() const { return m_code; }

private:
    int m_code;
};

} // namespace platform::avi
