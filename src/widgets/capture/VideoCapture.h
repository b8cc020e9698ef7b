#pragma once

#include "widgets/capture/VideoDevice.h"

#include <memory>

// Every video input device of the machine, set up and idle: each has its id
// and names and may be started on its own.
class VideoCapture {
public:
    // Throws platform::avi::VideoCaptureError when the devices cannot be
    // listed.
    VideoCapture();
    ~VideoCapture();
    VideoCapture(const VideoCapture&) = delete;
    VideoCapture& operator=(const VideoCapture&) = delete;

    // The device table, NumDevices() entries.
    VideoDevice* GetDevices() { return m_devices.get(); }
    int NumDevices() const { return m_count; }

protected:
    // Lists the devices and sets up one entry for each that has a name; the
    // table holds as many as there are.
    void InitializeVideo();

private:
    std::unique_ptr<VideoDevice[]> m_devices;
    int m_count = 0;
};
