#include "platform/capture/VideoInputDevices.h"

#include "platform/Utf8.h"
#include "platform/capture/VideoCaptureError.h"

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
}

#include <memory>
#include <mutex>
#include <optional>

namespace platform::avi {

namespace {

std::mutex& testDevicesMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::optional<std::vector<VideoInputDevice>>& testDevices()
{
    static std::optional<std::vector<VideoInputDevice>> devices;
    return devices;
}

struct DeviceListFreer {
    void operator()(AVDeviceInfoList* list) const { avdevice_free_list_devices(&list); }
};

std::vector<VideoInputDevice> cameras()
{
    avdevice_register_all();
    const AVInputFormat* format = av_find_input_format("video4linux2");
    if (!format)
        throw VideoCaptureError("video4linux2 is not available", AVERROR_DEMUXER_NOT_FOUND);
    AVDeviceInfoList* listed = nullptr;
    const int count = avdevice_list_input_sources(format, nullptr, nullptr, &listed);
    std::unique_ptr<AVDeviceInfoList, DeviceListFreer> list(listed);
    // A machine without a device node answers "not found": no cameras.
    if (count == AVERROR(ENOENT))
        return {};
    if (count < 0)
        throw VideoCaptureError("Listing the video input devices failed", count);
    std::vector<VideoInputDevice> devices;
    for (int i = 0; list && i < list->nb_devices; ++i) {
        const AVDeviceInfo* device = list->devices[i];
        if (!device || !device->device_name)
            continue;
        const char* name = device->device_description && *device->device_description ? device->device_description
                                                                                     : device->device_name;
        devices.push_back({fromUtf8(name), "video4linux2", device->device_name});
    }
    return devices;
}

} // namespace

std::vector<VideoInputDevice> videoInputDevices()
{
    {
        std::lock_guard lock(testDevicesMutex());
        if (testDevices())
            return *testDevices();
    }
    return cameras();
}

void setTestVideoDevices(std::vector<VideoInputDevice> devices)
{
    std::lock_guard lock(testDevicesMutex());
    testDevices() = std::move(devices);
}

void clearTestVideoDevices()
{
    std::lock_guard lock(testDevicesMutex());
    testDevices().reset();
}

VideoInputDevice lavfiVideoDevice(const std::wstring& name, const std::string& source, int width, int height)
{
    const char joint = source.find('=') == std::string::npos ? '=' : ':';
    // Without "realtime" the filter makes pictures as fast as they are read.
    const std::string graph = source + joint + "size=" + std::to_string(width) + "x" + std::to_string(height) +
                              ":rate=25,realtime";
    return {name, "lavfi", graph};
}

} // namespace platform::avi
