#pragma once

#include <string>
#include <vector>

namespace platform::avi {

// A video input device: the name it goes by and what FFmpeg opens it with.
struct VideoInputDevice {
    std::wstring name;
    // FFmpeg's input format: "video4linux2" for cameras, "lavfi" for a
    // generated picture.
    std::string format;
    // What that format opens: a device node, or a filter graph.
    std::string url;
};

// The machine's video input devices in the order video4linux2 lists them,
// each named by its description, else by its node. None when there are no
// cameras; throws VideoCaptureError when the list cannot be read at all.
// While test devices are set, those instead.
std::vector<VideoInputDevice> videoInputDevices();

// Tests: the devices that stand in for the machine's (an empty list is a
// machine without cameras) until clearTestVideoDevices.
void setTestVideoDevices(std::vector<VideoInputDevice> devices);
void clearTestVideoDevices();

// A device that generates pictures with an FFmpeg source filter and its
// options ("testsrc", "color=c=red") at width × height, 25 frames a second
// in real time.
VideoInputDevice lavfiVideoDevice(const std::wstring& name, const std::string& source, int width, int height);

} // namespace platform::avi
