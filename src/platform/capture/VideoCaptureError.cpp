#include "platform/capture/VideoCaptureError.h"

extern "C" {
#include <libavutil/error.h>
}

namespace platform::avi {

namespace {

std::string describeCaptureFailure(const std::string& step, int code)
{
    char reason[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, reason, sizeof reason);
    return step + ": " + reason + " (" + std::to_string(code) + ")";
}

} // namespace

VideoCaptureError::VideoCaptureError(const std::string& step, int code)
    : std::runtime_error(describeCaptureFailure(step, code)), m_code(code)
{
}

} // namespace platform::avi
