#pragma once

#include "platform/CSize.h"
#include "platform/capture/VideoInputDevices.h"

#include <atomic>
#include <memory>

namespace platform::avi {
class VideoCaptureStream;
}

// One video input device of a VideoCapture: its id and names, the start and
// stop of its capture, and the frame callback that its capture thread calls.
class VideoDevice {
public:
    // The frame's bytes, their count, the bits per pixel and the device.
    using FrameCallback = void (*)(unsigned char*, int, int, VideoDevice*);

    // Takes the frames of the device's capture thread to its callback.
    class CallbackHandler {
    public:
        explicit CallbackHandler(VideoDevice* device) : m_device(device) {}

        // Any thread; null stops the deliveries.
        void SetCallback(FrameCallback callback) { m_callback.store(callback); }
        FrameCallback GetCallback() const { return m_callback.load(); }
        // A frame on the capture thread: to the callback when one is set,
        // at 24 bits per pixel. Answers 0.
        long SampleCB(unsigned char* data, int length);
        // Buffered frames are not taken. Answers 0.
        long BufferCB(unsigned char* data, int length);

    private:
        std::atomic<FrameCallback> m_callback{nullptr};
        VideoDevice* m_device;
    };

    static constexpr int kNameCapacity = 128;

    VideoDevice();
    // Stops the capture.
    ~VideoDevice();
    VideoDevice(const VideoDevice&) = delete;
    VideoDevice& operator=(const VideoDevice&) = delete;

    // -1 until set up, then the device's place among the set-up devices,
    // from 1.
    int GetId() const { return m_id; }
    // The name with each character reduced to its low byte.
    const char* GetFriendlyName() const { return m_friendlyName; }
    const wchar_t* GetWideName() const { return m_wideName; }
    void SetCallback(FrameCallback callback) { m_handler->SetCallback(callback); }
    bool HasCallback() const { return m_handler->GetCallback() != nullptr; }

    // Opens the device and starts its capture thread; nothing for a device
    // not set up or already started. Throws platform::avi::VideoCaptureError
    // when the device does not open.
    void Start();
    // Ends the capture thread; no callback follows.
    void Stop();
    bool IsStarted() const;
    // The frame size the device negotiated at its last start; 0 × 0 before.
    CSize GetFrameSize() const;
    // The bytes of one frame at that size.
    int GetFrameBytes() const;

private:
    friend class VideoCapture;
    // Names longer than the buffers are cut to 127 characters.
    void Setup(int id, const platform::avi::VideoInputDevice& source);

    int m_id = -1;
    char m_friendlyName[kNameCapacity] = {};
    wchar_t m_wideName[kNameCapacity] = {};
    platform::avi::VideoInputDevice m_source;
    std::unique_ptr<platform::avi::VideoCaptureStream> m_stream;
    std::unique_ptr<CallbackHandler> m_handler;
};
