#include "widgets/capture/VideoDevice.h"

#include "platform/capture/VideoCaptureStream.h"

#include <algorithm>

long VideoDevice::CallbackHandler::SampleCB(unsigned char* data, int length)
{
    if (!data)
        return 0;
    if (FrameCallback callback = m_callback.load())
        callback(data, length, 24, m_device);
    return 0;
}

long VideoDevice::CallbackHandler::BufferCB(unsigned char*, int)
{
    return 0;
}

VideoDevice::VideoDevice() : m_handler(std::make_unique<CallbackHandler>(this)) {}

VideoDevice::~VideoDevice()
{
    // The capture thread calls the handler and reads the stream: it ends
    // before either goes.
    Stop();
}

void VideoDevice::Setup(int id, const platform::avi::VideoInputDevice& source)
{
    m_id = id;
    m_source = source;
    const std::size_t length = std::min<std::size_t>(source.name.size(), kNameCapacity - 1);
    std::fill(std::begin(m_wideName), std::end(m_wideName), L'\0');
    std::fill(std::begin(m_friendlyName), std::end(m_friendlyName), '\0');
    for (std::size_t i = 0; i < length; ++i) {
        m_wideName[i] = source.name[i];
        m_friendlyName[i] = static_cast<char>(static_cast<unsigned long>(source.name[i]) & 0xFF);
    }
}

void VideoDevice::Start()
{
    if (m_id < 0 || IsStarted())
        return;
    if (!m_stream)
        m_stream = std::make_unique<platform::avi::VideoCaptureStream>(m_source);
    CallbackHandler* handler = m_handler.get();
    m_stream->start([handler](unsigned char* data, int length, int) { handler->SampleCB(data, length); });
}

void VideoDevice::Stop()
{
    if (m_stream)
        m_stream->stop();
}

bool VideoDevice::IsStarted() const
{
    return m_stream && m_stream->running();
}

CSize VideoDevice::GetFrameSize() const
{
    return m_stream ? CSize(m_stream->width(), m_stream->height()) : CSize(0, 0);
}

int VideoDevice::GetFrameBytes() const
{
    return m_stream ? m_stream->frameBytes() : 0;
}
