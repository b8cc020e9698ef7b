#include "widgets/capture/VideoCapture.h"

#include "platform/capture/VideoInputDevices.h"

#include <vector>

VideoCapture::VideoCapture()
{
    InitializeVideo();
}

VideoCapture::~VideoCapture() = default;

void VideoCapture::InitializeVideo()
{
    std::vector<platform::avi::VideoInputDevice> sources = platform::avi::videoInputDevices();
    std::erase_if(sources, [](const platform::avi::VideoInputDevice& source) { return source.name.empty(); });
    m_devices = std::make_unique<VideoDevice[]>(sources.size());
    m_count = 0;
    for (const platform::avi::VideoInputDevice& source : sources) {
        VideoDevice& device = m_devices[static_cast<std::size_t>(m_count)];
        ++m_count;
        device.Setup(m_count, source);
    }
}
