#pragma once

#include "platform/capture/VideoInputDevices.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace platform::avi {

// The capture of one video input device on a thread of its own. Every frame
// is converted to a bottom-up RGB24 picture (blue, green, red bytes; rows
// padded to 4 bytes, as a device-independent bitmap holds them) at the size
// the device negotiated when it opened, and handed to the sink on the
// capture thread.
class VideoCaptureStream {
public:
    // The picture's bytes, their count and the bits per pixel (24).
    using FrameSink = std::function<void(unsigned char* data, int length, int bitsPerPixel)>;

    explicit VideoCaptureStream(VideoInputDevice device);
    // Stops the capture.
    ~VideoCaptureStream();
    VideoCaptureStream(const VideoCaptureStream&) = delete;
    VideoCaptureStream& operator=(const VideoCaptureStream&) = delete;

    // Opens the device and starts the capture thread; nothing while it runs.
    // Throws VideoCaptureError when the device does not open or offers no
    // picture of a usable size.
    void start(FrameSink sink);
    // Ends the thread and closes the device; no sink call follows.
    void stop();
    bool running() const { return m_thread.joinable(); }

    // The negotiated size; 0 × 0 before the first start.
    int width() const { return m_width; }
    int height() const { return m_height; }
    // The bytes of one picture at that size.
    int frameBytes() const;

    // How many captures have been started in this process.
    static unsigned long startCount();

    struct Input;

private:
    void run(FrameSink sink);

    VideoInputDevice m_device;
    std::unique_ptr<Input> m_input;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    int m_width = 0;
    int m_height = 0;
};

} // namespace platform::avi
